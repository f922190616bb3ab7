using System.Runtime.CompilerServices;

namespace CSScript
{
    // Takes the entity itself, not a component address.
    public unsafe class PlayerController
    {
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void* getaddress(uint entity);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern bool GetFPSMode(uint entity);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void SetFPSMode(uint entity, bool value);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern bool GetGrowStatus(uint entity);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void SetGrowStatus(uint entity, bool value);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern bool GetShrinkStatus(uint entity);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void SetShrinkStatus(uint entity, bool value);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern bool GetFreezeStatus(uint entity);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void SetFreezeStatus(uint entity, bool value);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern int GetCheckpointID(uint entity);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void SetCheckpointID(uint entity, int value);
    }

    public unsafe class Pushable
    {
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void* getaddress(uint entity);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern int getstate(void* address);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void setstate(void* address, int value);
    }

    public unsafe class Freezable
    {
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void* getaddress(uint entity);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern bool getfrozen(void* address);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void setfrozen(void* address, bool value);
    }

    // Takes the entity itself, not a component address.
    public unsafe class Elevator
    {
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void* getaddress(uint entity);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern float getstarttime(uint entity);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern float getstoptime(uint entity);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern bool getunitunder(uint entity);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void setstarttime(uint entity, float value);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void setstoptime(uint entity, float value);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void setunitunder(uint entity, bool value);
    }

    public unsafe class AbilityCollectible
    {
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void* getaddress(uint entity);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern bool GetGrowStatus(void* address);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern bool GetShrinkStatus(void* address);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern bool GetFreezeStatus(void* address);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void SetGrowStatus(void* address, bool value);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void SetShrinkStatus(void* address, bool value);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void SetFreezeStatus(void* address, bool value);
    }
}
