namespace CSScript
{
    // A card lying in the level: the unit that touches it learns the abilities the card's
    // Ability Collectible enables, and the card is gone. It turns slowly until then.
    public unsafe class AbilityCard
    {
        public static AbilityCard getInst() { return new AbilityCard(); }

        const float TurnSpeed = 90.0f; // degrees a second

        uint entity;
        bool taken;

        public void Start(uint id)
        {
            entity = id;
            taken = false;
        }

        public void PreUpdate(float dt)
        {
            Application.NotifyDone();
        }

        public void Update(float dt)
        {
            try
            {
                if (taken) return;
                void* turn = Rotation.getaddress(entity);
                if (turn == null) return;
                Vector3 angles = Rotation.getvalue(turn);
                Rotation.setvalue(turn, angles.x, (angles.y + TurnSpeed * dt) % 360.0f, angles.z);
            }
            finally
            {
                Application.NotifyDone();
            }
        }

        public void OnCollisionEnter(uint other)
        {
            if (taken || !Units.IsUnit(other)) return;
            void* card = AbilityCollectible.getaddress(entity);
            if (card == null) return;
            if (AbilityCollectible.GetFreezeStatus(card)) PlayerController.SetFreezeStatus(other, true);
            if (AbilityCollectible.GetGrowStatus(card)) PlayerController.SetGrowStatus(other, true);
            if (AbilityCollectible.GetShrinkStatus(card)) PlayerController.SetShrinkStatus(other, true);
            taken = true;
            void* look = Mesh.getaddress(entity);
            if (look != null) Mesh.setactive(look, false);
            Application.TriggerTaggedSound("SFX_TogglePlayer");
            Debug.Log("Card taken by " + other);
        }
    }
}
