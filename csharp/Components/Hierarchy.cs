using System.Runtime.CompilerServices;

namespace CSScript
{
    public unsafe class Name
    {
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void* getaddress(uint entity);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern string getname(void* address);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void setname(void* address, string value);
    }

    public unsafe class Parent
    {
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void* getaddress(uint entity);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern int getchildidofname(void* address, string name);
    }

    // Takes the entity itself, not a component address.
    public unsafe class Child
    {
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void* getaddress(uint entity);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern int getparentid(uint entity);
    }
}
