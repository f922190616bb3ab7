namespace CSScript
{
    // Aiming puts a unit's eye inside its own head, and the head would fill the picture: a unit
    // is hidden while it aims in first person. Once it looks up from its sights the player
    // camera shows it again, unless the camera stands against it (it hides the unit then too),
    // so this script only hides. It rides on the crosshair, which every level with units has.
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
                    if (PlayerController.GetFPSMode(unit) && Mesh.getactive(look)) Mesh.setactive(look, false);
                }
            }
            finally
            {
                Application.NotifyDone();
            }
        }
    }
}
