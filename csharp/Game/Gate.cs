namespace CSScript
{
    // A gate that sinks into the floor once its switch has powered it, and rises again when
    // the power goes; it sinks by its own height so nothing of it is left to bump into.
    public class Gate
    {
        public static Gate getInst() { return new Gate(); }

        const float SinkTime = 1.5f;

        uint entity;
        uint powerSwitch;
        Vector3 closed;
        float depth;
        float open; // 0 closed, 1 sunk

        public void Start(uint id)
        {
            entity = id;
            powerSwitch = Power.SwitchOf(id);
            closed = Transform.GetPosition(id);
            depth = BoundingBox.getmax(id).y - BoundingBox.getmin(id).y + 0.05f;
            open = 0;
        }

        public void PreUpdate(float dt)
        {
            Application.NotifyDone();
        }

        public void Update(float dt)
        {
            try
            {
                float goal = Power.IsOn(powerSwitch) ? 1.0f : 0.0f;
                if (open == goal) return;
                float step = dt / SinkTime;
                open = goal > open ? System.Math.Min(goal, open + step) : System.Math.Max(goal, open - step);
                Transform.SetPosition(entity, closed - new Vector3(0, depth * open, 0));
            }
            finally
            {
                Application.NotifyDone();
            }
        }
    }
}
