using System.Collections.Generic;

namespace CSScript
{
    // Which entities a switch has powered. Switches write it, gates and elevators read it; a
    // switch clears its targets when its scene starts, so nothing carries over between scenes.
    public static class Power
    {
        static readonly Dictionary<uint, bool> powered = new Dictionary<uint, bool>();

        public static void Set(uint entity, bool on) { powered[entity] = on; }

        public static bool IsOn(uint entity)
        {
            bool on;
            return powered.TryGetValue(entity, out on) && on;
        }
    }
}
