using System.Collections.Generic;

namespace CSScript
{
    // A remote-control button on the floor: the first unit to step on it switches it on for
    // good. "<Target> Switch" powers the entity named "<Target>" (see Power) and lights the
    // wires named "<Target> Wire 1", "<Target> Wire 2" and so on. Its model and the wires'
    // models swap their OFF / Deactivated pictures for the ON / Activated ones.
    public unsafe class Switch
    {
        public static Switch getInst() { return new Switch(); }

        uint entity;
        uint[] wires = new uint[0];

        public void Start(uint id)
        {
            entity = id;
            string label = Name.getname(Name.getaddress(id));
            if (!label.EndsWith(Power.SwitchSuffix)) return;
            string target = label.Substring(0, label.Length - Power.SwitchSuffix.Length);
            Dictionary<string, uint> named = Scene.NamedFrom(target + " Wire ");
            var found = new List<uint>();
            uint wire;
            for (int n = 1; named.TryGetValue(target + " Wire " + n, out wire); ++n) found.Add(wire);
            wires = found.ToArray();
        }

        public void PreUpdate(float dt)
        {
            Application.NotifyDone();
        }

        public void Update(float dt)
        {
            Application.NotifyDone();
        }

        public void OnCollisionEnter(uint other)
        {
            if (Power.IsOn(entity) || !Units.IsUnit(other)) return;
            SwapModel(entity, "OFF", "ON");
            foreach (uint wire in wires) SwapModel(wire, "Deactivated", "Activated");
            Application.TriggerTaggedSound("ButtonClickSFX");
        }

        static void SwapModel(uint of, string from, string to)
        {
            void* look = Mesh.getaddress(of);
            if (look == null) return;
            string model = Mesh.getmodel(look);
            int at = model.LastIndexOf(from);
            if (at >= 0) Mesh.setmodel(look, model.Substring(0, at) + to + model.Substring(at + from.Length));
        }
    }
}
