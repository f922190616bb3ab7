namespace CSScript
{
    // A card's picture in the interface, shown while the unit under control holds that card:
    // the cards belong to the unit that picked them up, and a shot without one does nothing.
    // Which card it stands for is read from its picture, "Card_<card>".
    public unsafe class HeldCard
    {
        public static HeldCard getInst() { return new HeldCard(); }

        const string PicturePrefix = "Card_";

        uint entity;
        string card = "";

        public void Start(uint id)
        {
            entity = id;
            void* look = Mesh.getaddress(id);
            string picture = look != null ? Mesh.gettexture(look) : "";
            card = picture.StartsWith(PicturePrefix) ? picture.Substring(PicturePrefix.Length) : "";
        }

        public void PreUpdate(float dt)
        {
            Application.NotifyDone();
        }

        public void Update(float dt)
        {
            try
            {
                void* look = Mesh.getaddress(entity);
                if (look == null) return;
                uint unit = Units.Controlled();
                bool held = unit != Player.None && card != "" && CardAim.Holds(unit, card);
                if (Mesh.getactive(look) != held) Mesh.setactive(look, held);
            }
            finally
            {
                Application.NotifyDone();
            }
        }
    }
}
