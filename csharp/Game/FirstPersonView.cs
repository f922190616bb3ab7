namespace CSScript
{
    // Aiming puts a unit's eye inside its own head, and the head would fill the picture: a unit
    // is hidden while it aims in first person and shown again once it looks up from its sights.
    // It rides on the crosshair, which every level with units has.
    public unsafe class FirstPersonView
    {
        public static FirstPersonView getInst() { return new FirstPersonView(); }

        public void Start(uint id)
        {
        }

        public void PreUpdate(float dt)
        {
            Application.NotifyDone();
        }

        public void Update(float dt)
        {
            try
            {
                foreach (uint unit in new uint[] { Player.GetJumpUnitID(), Player.GetPushUnitID() })
                {
                    if (unit == Player.None) continue;
                    void* look = Mesh.getaddress(unit);
                    if (look == null) continue;
                    bool shown = !PlayerController.GetFPSMode(unit);
                    if (Mesh.getactive(look) != shown) Mesh.setactive(look, shown);
                }
            }
            finally
            {
                Application.NotifyDone();
            }
        }
    }
}
