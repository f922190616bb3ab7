using System;

namespace CSScript
{
    // Carries its entity to and fro along one line from where the scene placed it, easing in
    // and out at both ends; a checkpoint reset puts it back at the start of its trip.
    public class MovingPlatform
    {
        public static MovingPlatform getInst() { return new MovingPlatform(); }

        // Where the far end lies from the start, and how long a round trip takes in seconds.
        static readonly Vector3 Travel = new Vector3(0, 0, 6);
        const float RoundTrip = 8.0f;

        uint entity;
        Vector3 start;
        float time;

        public void Start(uint id)
        {
            entity = id;
            start = Transform.GetPosition(id);
            time = 0;
        }

        public void PreUpdate(float dt)
        {
            Application.NotifyDone();
        }

        public void Update(float dt)
        {
            try
            {
                time = (time + dt) % RoundTrip;
                float along = (1.0f - (float)Math.Cos(2.0 * Math.PI * time / RoundTrip)) * 0.5f;
                Transform.SetPosition(entity, start + Travel * along);
            }
            finally
            {
                Application.NotifyDone();
            }
        }

        public void Reset()
        {
            time = 0;
            Transform.SetPosition(entity, start);
        }
    }
}
