namespace CSScript
{
    // A block that a Grow or Shrink card resizes once, for good: its size and its box are
    // scaled by Factor over ChangeTime seconds, its bottom staying on what it stands on. The
    // card is used up.
    public unsafe class ResizeTarget
    {
        const float ChangeTime = 0.6f;

        readonly uint entity;
        readonly CardAim aim;
        readonly float factor;
        readonly Vector3 size;
        readonly Vector3 low;
        readonly Vector3 high;
        readonly Vector3 place;
        float progress = -1; // -1 untouched, then 0 to 1

        public ResizeTarget(uint id, string card, float factor)
        {
            entity = id;
            aim = new CardAim(id, card);
            this.factor = factor;
            size = Scale.getvalue(Scale.getaddress(id));
            low = BoundingBox.getmin(id);
            high = BoundingBox.getmax(id);
            place = Transform.GetPosition(id);
        }

        public bool Changed { get { return progress >= 0; } }

        public void Update(float dt, string card)
        {
            if (progress < 0)
            {
                if (!aim.Shot(aim.Resting)) return;
                uint aimer = Units.Controlled();
                if (card == CardAim.Grow) PlayerController.SetGrowStatus(aimer, false);
                else PlayerController.SetShrinkStatus(aimer, false);
                progress = 0;
                aim.Show(aim.Variant(""));
            }
            if (progress >= 1) return;
            progress = System.Math.Min(1.0f, progress + dt / ChangeTime);
            Apply(1 + (factor - 1) * progress);
        }

        void Apply(float k)
        {
            Scale.setvalue(Scale.getaddress(entity), size.x * k, size.y * k, size.z * k);
            BoundingBox.setmin(entity, low.x * k, low.y * k, low.z * k);
            BoundingBox.setmax(entity, high.x * k, high.y * k, high.z * k);
            // The bottom stays where it was: the centre moves by how much the lower half grew.
            Transform.SetPosition(entity, place + new Vector3(0, low.y - low.y * k, 0));
        }
    }

    public class GrowTarget
    {
        public static GrowTarget getInst() { return new GrowTarget(); }

        ResizeTarget block;

        public void Start(uint id) { block = new ResizeTarget(id, CardAim.Grow, 2.0f); }

        public void PreUpdate(float dt)
        {
            Application.NotifyDone();
        }

        public void Update(float dt)
        {
            try { block.Update(dt, CardAim.Grow); }
            finally { Application.NotifyDone(); }
        }
    }

    public class ShrinkTarget
    {
        public static ShrinkTarget getInst() { return new ShrinkTarget(); }

        ResizeTarget block;

        public void Start(uint id) { block = new ResizeTarget(id, CardAim.Shrink, 0.25f); }

        public void PreUpdate(float dt)
        {
            Application.NotifyDone();
        }

        public void Update(float dt)
        {
            try { block.Update(dt, CardAim.Shrink); }
            finally { Application.NotifyDone(); }
        }
    }
}
