using System.Runtime.CompilerServices;

namespace CallBench
{
    // One engine call made many times from managed code, as a script's Update makes its calls:
    // once through the function scripts reach (behind the main thread check) and once straight
    // to the engine function. The benchmark registers both.
    public static class EngineCallLoop
    {
        [MethodImpl(MethodImplOptions.InternalCall)] static extern bool Registered(uint entity);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern bool Direct(uint entity);

        public static int RunRegistered(int count, uint entity)
        {
            int hits = 0;
            for (int i = 0; i < count; ++i)
                if (Registered(entity)) ++hits;
            return hits;
        }

        public static int RunDirect(int count, uint entity)
        {
            int hits = 0;
            for (int i = 0; i < count; ++i)
                if (Direct(entity)) ++hits;
            return hits;
        }
    }
}
