using System.Runtime.CompilerServices;

namespace CSScript
{
    public unsafe class DialogueCollider
    {
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void* getaddress(uint entity);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern string getdialoguename(void* address);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void setdialoguename(void* address, string value);
    }

    public unsafe class DialogueText
    {
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void* getaddress(uint entity);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern string getdialoguename(void* address);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void setdialoguename(void* address, string value);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern float getelapsedtime(void* address);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void setelapsedtime(void* address, float value);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern uint getstate(void* address);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void setstate(void* address, uint value);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern Vector3 getinitialscale(void* address);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void setinitialscale(void* address, float x, float y, float z);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern uint getindex(void* address);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void setindex(void* address, uint value);
    }
}
