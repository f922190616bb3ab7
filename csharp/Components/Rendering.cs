using System.Runtime.CompilerServices;

namespace CSScript
{
    public unsafe class Mesh
    {
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void* getaddress(uint entity);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern string getmodel(void* address);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern string gettexture(void* address);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern int getbias(void* address);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern bool getactive(void* address);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void setmodel(void* address, string value);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void settexture(void* address, string value);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void setbias(void* address, int value);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void setactive(void* address, bool value);
    }

    public unsafe class Camera
    {
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void* getaddress(uint entity);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern bool getactive(void* address);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void setactive(void* address, bool value);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern Vector3 getpos(void* address);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void setpos(void* address, float x, float y, float z);
    }

    public unsafe class Text
    {
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void* getaddress(uint entity);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern string getfont(void* address);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void setfont(void* address, string value);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern string gettext(void* address);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void settext(void* address, string value);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern Vector3 getcolor(void* address);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void setcolor(void* address, float x, float y, float z);
    }

    public unsafe class Animator
    {
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void* getaddress(uint entity);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern string getcurrentanimationname(void* address);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void setcurrentanimationname(void* address, string value);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern float getcurrentanimationtime(void* address);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void setcurrentanimationtime(void* address, float value);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern bool getplayonce(void* address);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void setplayonce(void* address, bool value);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern bool getfinishedanimating(void* address);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern bool getpauseanimation(void* address);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void setpauseanimation(void* address, bool value);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern float getpauseattime(void* address);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void setpauseattime(void* address, float value);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern bool getreversed(void* address);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void setreversed(void* address, bool value);
    }

    public unsafe class ParticleEmitter
    {
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void* getaddress(uint entity);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern float GetEmitterLifetime(void* address);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void SetEmitterLifetime(void* address, float value);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern string GetParticleTexture(void* address);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void SetParticleTexture(void* address, string value);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern int GetEmissionRate(void* address);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void SetEmissionRate(void* address, int value);
    }
}
