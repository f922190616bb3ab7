using System.Collections.Generic;

namespace CSScript
{
    // Entities of the running scene by the names the level gives them. There is no lookup by
    // name in the engine: every index of the entity table is asked for its name, so a script
    // searches once, when it starts or when something happens, never every frame.
    public static unsafe class Scene
    {
        // The entity table's capacity: no entity has an index at or above it.
        public const uint MaxEntities = 5000;

        // The entity named exactly so with the lowest index, or Player.None.
        public static uint Find(string name)
        {
            uint found;
            return NamedFrom(name).TryGetValue(name, out found) ? found : Player.None;
        }

        // Every name that begins with `prefix`, each with the lowest index that carries it.
        public static Dictionary<string, uint> NamedFrom(string prefix)
        {
            var named = new Dictionary<string, uint>();
            for (uint id = 0; id < MaxEntities; ++id)
            {
                void* label = Name.getaddress(id);
                if (label == null) continue;
                string text = Name.getname(label);
                if (text != null && text.StartsWith(prefix, System.StringComparison.Ordinal) && !named.ContainsKey(text)) named.Add(text, id);
            }
            return named;
        }
    }
}
