using System;

namespace CSScript
{
    // The crane's lift: once its switch powers it, it rides up by Rise and down again, waiting
    // at each end, so both units can take it in turn, carrying whoever stands on it. Frozen,
    // it holds where it is.
    public unsafe class CraneLift
    {
        public static CraneLift getInst() { return new CraneLift(); }

        const float Rise = 4.0f;
        const float RideTime = 3.0f;
        // As long as the first wagon's wait (see MovingPlatform), and for the same reason.
        const float WaitTime = 8.0f;
        const float Cycle = 2 * (RideTime + WaitTime);

        uint entity;
        uint powerSwitch;
        Vector3 bottom;
        float time;

        public void Start(uint id)
        {
            entity = id;
            powerSwitch = Power.SwitchOf(id);
            bottom = Transform.GetPosition(id);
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
                if (!Power.IsOn(powerSwitch) || Frozen.Is(entity)) return;
                time = (time + dt) % Cycle;
                Vector3 from = Transform.GetPosition(entity);
                Vector3 to = bottom + new Vector3(0, Rise * Height(time), 0);
                Units.Carry(entity, from, to - from);
                Transform.SetPosition(entity, to);
            }
            finally
            {
                Application.NotifyDone();
            }
        }

        // 0 at the bottom, 1 at the top: wait, ride up, wait, ride down, easing in and out.
        static float Height(float t)
        {
            if (t < WaitTime) return 0;
            t -= WaitTime;
            if (t < RideTime) return Ease(t / RideTime);
            t -= RideTime;
            if (t < WaitTime) return 1;
            t -= WaitTime;
            return 1 - Ease(t / RideTime);
        }

        static float Ease(float f) { return (1.0f - (float)Math.Cos(Math.PI * f)) * 0.5f; }

        public void Reset()
        {
            time = 0;
            Transform.SetPosition(entity, bottom);
        }
    }
}
