namespace CSScript
{
    // A remote-control button on the floor: the first unit to step on it switches it on for
    // good. "<Target> Switch" powers the entity named "<Target>" and lights the wires named
    // "<Target> Wire 1", "<Target> Wire 2" and so on. Its model and the wires' models swap
    // their OFF / Deactivated pictures for the ON / Activated ones.
    public unsafe class Switch
    {
        public static Switch getInst() { return new Switch(); }

        const string Suffix = " Switch";

        uint entity;
        string target = "";
        bool on;

        public void Start(uint id)
        {
            entity = id;
            on = false;
            string label = Name.getname(Name.getaddress(id));
            target = label.EndsWith(Suffix) ? label.Substring(0, label.Length - Suffix.Length) : "";
            uint powered = Scene.FindEntity(target);
            if (powered != Player.None) Power.Set(powered, false);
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
            if (on || !Units.IsUnit(other)) return;
            on = true;
            SwapModel(entity, "OFF", "ON");
            uint powered = Scene.FindEntity(target);
            if (powered != Player.None) Power.Set(powered, true);
            for (int n = 1; ; ++n)
            {
                uint wire = Scene.FindEntity(target + " Wire " + n);
                if (wire == Player.None) break;
                SwapModel(wire, "Deactivated", "Activated");
            }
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
