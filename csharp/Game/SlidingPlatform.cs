namespace CSScript
{
    // A wagon that slides quickly to and fro across a gap (see Shuttle), never stopping, without
    // carrying anyone: it slides out from under a unit that steps onto it, and a unit crosses on it only
    // while a Freeze card holds it in line with the way over. A checkpoint reset puts it back
    // at the start of its trip.
    public unsafe class SlidingPlatform
    {
        public static SlidingPlatform getInst() { return new SlidingPlatform(); }

        // How far the far end lies from the start, and how long a round trip takes in seconds:
        // in the middle of its trip it passes under a unit in a fraction of the time a unit
        // needs to walk across it, and it is gone long enough for the unit to drop below its
        // deck before it comes back.
        const float Distance = 12.0f;
        const float RoundTrip = 6.0f;
        // How far the wagon's middle may lie off the middle of its trip, where the fence's
        // opening is, with its deck still spanning the whole opening: it is 9 long, the opening
        // 2 wide. Only there is it worth a Freeze card, and only there does it show the aimed
        // look.
        const float SpansTheOpening = 3.5f;

        uint entity;
        Shuttle trip;

        public void Start(uint id)
        {
            entity = id;
            trip = new Shuttle(id, Distance, RoundTrip, 0);
        }

        public void PreUpdate(float dt)
        {
            Application.NotifyDone();
        }

        public void Update(float dt)
        {
            try
            {
                if (Frozen.Is(entity)) return;
                Transform.SetPosition(entity, trip.Advance(dt));
                ShowWhetherInLine();
            }
            finally
            {
                Application.NotifyDone();
            }
        }

        public void Reset()
        {
            trip.Reset();
            ShowWhetherInLine();
        }

        void ShowWhetherInLine()
        {
            CardAim.SetInReach(entity, System.Math.Abs(trip.Along - 0.5f) * Distance <= SpansTheOpening);
        }
    }
}
