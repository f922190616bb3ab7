using System.Runtime.CompilerServices;

namespace CSScript
{
    public unsafe class PathFollower
    {
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void* getaddress(uint entity);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern int getpathid(void* address);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern float getdistance(void* address);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern float gettravelspeed(void* address);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern bool getbackandforth(void* address);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern bool getreversed(void* address);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern bool getpausetravel(void* address);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void setpathid(void* address, int value);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void setdistance(void* address, float value);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void settravelspeed(void* address, float value);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void setbackandforth(void* address, bool value);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void setreversed(void* address, bool value);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void setpausetravel(void* address, bool value);
    }
}
