namespace CSScript
{
    // Carries its entity to and fro along a line (see Shuttle), carrying the units that stand
    // on it, and waits at each end for them to step on and off; a checkpoint reset puts it back
    // at the start of its trip. Frozen, it holds still.
    public unsafe class MovingPlatform
    {
        public static MovingPlatform getInst() { return new MovingPlatform(); }

        // How far the far end lies from the start, and how many seconds it spends moving there
        // and back.
        const float Distance = 6.0f;
        const float Travel = 8.0f;
        // Seconds it stands at each end. At a few frames a second a key is read two frames after
        // it goes down, a unit walks most of a unit a frame and slides on after it is let go, so
        // a player steps on or off in strides of a press each, watching where each ends: two
        // strides from a step back from the edge take nearly five seconds.
        const float Wait = 8.0f;

        uint entity;
        Shuttle trip;

        public void Start(uint id)
        {
            entity = id;
            trip = new Shuttle(id, Distance, Travel, Wait);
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
