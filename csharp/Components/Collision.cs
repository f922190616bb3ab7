using System.Runtime.CompilerServices;

namespace CSScript
{
    // No entity ever has this component: getaddress always gives null.
    public unsafe class AABB
    {
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void* getaddress(uint entity);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern bool getcollided(void* address);
    }

    // Takes the entity itself, not a component address.
    public unsafe class BoundingBox
    {
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void* getaddress(uint entity);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern Vector3 getmin(uint entity);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void setmin(uint entity, float x, float y, float z);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern Vector3 getmax(uint entity);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void setmax(uint entity, float x, float y, float z);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern bool getcollided(uint entity);
    }

    public unsafe class Sphere
    {
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void* getaddress(uint entity);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern float getradius(void* address);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void setradius(void* address, float value);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern bool getcollided(void* address);
    }

    public unsafe class CollisionLayer
    {
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void* getaddress(uint entity);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern byte getcollisionlayer(void* address);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void setcollisionlayer(void* address, uint value);
    }
}
