using System;

namespace CSScript
{
    // Carries its entity to and fro along one line from where the scene placed it, easing in
    // and out at both ends; a checkpoint reset puts it back at the start of its trip. The line
    // runs along +z, turned about y by the entity's own rotation (a square platform looks the
    // same turned), so a level sets each platform's direction by turning it. A
    // platform on a path follower is moved by the path system instead, and this only stops
    // its travel while a Freeze card holds it. Frozen, either kind holds still.
    public unsafe class MovingPlatform
    {
        public static MovingPlatform getInst() { return new MovingPlatform(); }

        // How far the far end lies from the start, and how long a round trip takes in seconds.
        const float Distance = 6.0f;
        const float RoundTrip = 8.0f;

        uint entity;
        Vector3 start;
        Vector3 travel;
        float time;

        public void Start(uint id)
        {
            entity = id;
            start = Transform.GetPosition(id);
            time = 0;
            void* turn = Rotation.getaddress(id);
            double heading = turn != null ? Rotation.getvalue(turn).y * Math.PI / 180.0 : 0.0;
            travel = new Vector3((float)Math.Round(Math.Sin(heading) * Distance, 4), 0, (float)Math.Round(Math.Cos(heading) * Distance, 4));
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
                void* follower = PathFollower.getaddress(entity);
                if (follower != null)
                {
                    PathFollower.setpausetravel(follower, frozen);
                    return;
                }
                if (frozen) return;
                time = (time + dt) % RoundTrip;
                float along = (1.0f - (float)Math.Cos(2.0 * Math.PI * time / RoundTrip)) * 0.5f;
                Move(start + travel * along);
            }
            finally
            {
                Application.NotifyDone();
            }
        }

        // Units standing on it ride along.
        void Move(Vector3 to)
        {
            Vector3 from = Transform.GetPosition(entity);
            Units.Carry(entity, from, to - from);
            Transform.SetPosition(entity, to);
        }

        public void Reset()
        {
            time = 0;
            if (PathFollower.getaddress(entity) == null) Transform.SetPosition(entity, start);
        }
    }
}
