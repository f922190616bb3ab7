using System.Runtime.CompilerServices;

namespace CSScript
{
    public unsafe class Sound
    {
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void* getaddress(uint entity);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern string getsoundid(void* address);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void setsoundid(void* address, string value);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern uint getsoundplaytag(void* address);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void setsoundplaytag(void* address, uint value);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern bool getis3dsound(void* address);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void setis3dsound(void* address, bool value);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern bool getistriggerable(void* address);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void setistriggerable(void* address, bool value);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern bool gettrigger(void* address);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void settrigger(void* address, bool value);
    }
}
