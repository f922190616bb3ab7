namespace CSScript
{
    // Whether something a switch drives is powered: "<Target> Switch" powers the entity named
    // "<Target>", and it is on once it shows its ON model. The state is the switch's own look,
    // part of the scene: a scene load starts it off, and reloaded scripts find it as it was.
    public static unsafe class Power
    {
        public const string SwitchSuffix = " Switch";

        // The switch that powers the entity, or Player.None.
        public static uint SwitchOf(uint entity)
        {
            void* label = Name.getaddress(entity);
            return label != null ? Scene.Find(Name.getname(label) + SwitchSuffix) : Player.None;
        }

        public static bool IsOn(uint powerSwitch)
        {
            if (powerSwitch == Player.None) return false;
            void* look = Mesh.getaddress(powerSwitch);
            return look != null && Mesh.getmodel(look).EndsWith("ON", System.StringComparison.Ordinal);
        }
    }
}
