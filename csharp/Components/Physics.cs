using System.Runtime.CompilerServices;

namespace CSScript
{
    public unsafe class Rigidbody
    {
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void* getaddress(uint entity);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern Vector3 getaccel(void* address);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern Vector3 getvelocity(void* address);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void setaccel(void* address, float x, float y, float z);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void setvelocity(void* address, float x, float y, float z);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern float VelocityMagnitudeSquared(void* address);

        // Stops the entity's body dead: no velocity, no acceleration, no momentum.
        public static void Stop(uint entity)
        {
            void* body = getaddress(entity);
            setvelocity(body, 0, 0, 0);
            setaccel(body, 0, 0, 0);
            Rigidforce.setmomentum(Rigidforce.getaddress(entity), 0, 0, 0);
        }
    }

    public unsafe class Rigidforce
    {
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void* getaddress(uint entity);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern float getstaticfriction(void* address);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void setstaticfriction(void* address, float value);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern float getdynamicfriction(void* address);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void setdynamicfriction(void* address, float value);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern Vector3 getforces(void* address);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void setforces(void* address, float x, float y, float z);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern Vector3 getmomentum(void* address);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void setmomentum(void* address, float x, float y, float z);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern float getrestitution(void* address);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void setrestitution(void* address, float value);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern bool getgravityaffected(void* address);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void setgravityaffected(void* address, bool value);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern bool getcollisionaffected(void* address);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void setcollisionaffected(void* address, bool value);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern bool getgravityactive(void* address);
    }

    public unsafe class Mass
    {
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void* getaddress(uint entity);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern float getmass(void* address);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern float getinvmass(void* address);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void setmass(void* address, float value);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void setinvmass(void* address, float value);
    }
}
