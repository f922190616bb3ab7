using System.Runtime.CompilerServices;

namespace CSScript
{
    public unsafe class Transform
    {
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void* getaddress(uint entity);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern Vector3 getoffset(void* address);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void setoffset(void* address, float x, float y, float z);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern Vector3 getposition(void* address);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void setposition(void* address, float x, float y, float z);

        // By entity, for scripts that do not keep the address between frames.
        public static Vector3 GetPosition(uint entity) { return getposition(getaddress(entity)); }
        public static void SetPosition(uint entity, Vector3 position) { setposition(getaddress(entity), position.x, position.y, position.z); }
    }

    public unsafe class Offset
    {
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void* getaddress(uint entity);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern Vector3 getposoffset(void* address);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void setposoffset(void* address, float x, float y, float z);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern Vector3 getrotoffset(void* address);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void setrotoffset(void* address, float x, float y, float z);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern Vector3 getscaleoffset(void* address);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void setscaleoffset(void* address, float x, float y, float z);
    }

    public unsafe class Rotation
    {
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void* getaddress(uint entity);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern Vector3 getvalue(void* address);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void setvalue(void* address, float x, float y, float z);
    }

    public unsafe class Scale
    {
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void* getaddress(uint entity);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern Vector3 getvalue(void* address);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void setvalue(void* address, float x, float y, float z);
    }
}
