namespace CSScript
{
    public static unsafe class Frozen
    {
        // True while a Freeze card holds the entity; entities that cannot be frozen never are.
        public static bool Is(uint entity)
        {
            void* ice = Freezable.getaddress(entity);
            return ice != null && Freezable.getfrozen(ice);
        }
    }
}
