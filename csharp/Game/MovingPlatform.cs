namespace CSScript
{
    // Carries its entity to and fro along a line (see Shuttle), carrying the units that stand
    // on it; a checkpoint reset puts it back at the start of its trip. Frozen, it holds still.
    public unsafe class MovingPlatform
    {
        public static MovingPlatform getInst() { return new MovingPlatform(); }

        // How far the far end lies from the start, and how long a round trip takes in seconds.
        const float Distance = 6.0f;
        const float RoundTrip = 8.0f;

        uint entity;
        Shuttle trip;

        public void Start(uint id)
        {
            entity = id;
            trip = new Shuttle(id, Distance, RoundTrip);
        }

        public void PreUpdate(float dt)
        {
            Application.NotifyDone();
        }

        public void Update(float dt)
        {
            try
            {
                bool frozen = Frozen.Is(entity);
                if (!trip.MovedByScript(frozen) || frozen) return;
                Vector3 to = trip.Advance(dt);
                Vector3 from = Transform.GetPosition(entity);
                Units.Carry(entity, from, to - from);
                Transform.SetPosition(entity, to);
            }
            finally
            {
                Application.NotifyDone();
            }
        }

        public void Reset()
        {
            trip.Reset();
        }
    }
}
