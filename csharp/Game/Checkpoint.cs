namespace CSScript
{
    // A trigger box that saves progress: a unit that enters it takes its checkpoint id, and a
    // checkpoint reset brings each unit back to the checkpoint it reached itself, so a unit
    // that waited behind is not carried past what it never crossed. The ids live in the
    // units' components, so nothing outlives the scene. A unit that falls out of the level
    // comes back to the checkpoint it holds.
    public class Checkpoint
    {
        public static Checkpoint getInst() { return new Checkpoint(); }

        // Units stand side by side above the checkpoint when they come back.
        static readonly Vector3 JumpUnitSpot = new Vector3(-1.0f, 1.5f, 0);
        static readonly Vector3 PushUnitSpot = new Vector3(1.0f, 1.5f, 0);

        // Below this height a unit has fallen off the level.
        const float FallLimit = -10.0f;

        uint entity;

        // The checkpoint's own entity index is its id: unique within the scene.
        int Id { get { return (int)entity; } }

        public void Start(uint id)
        {
            entity = id;
        }

        public void PreUpdate(float dt)
        {
            Application.NotifyDone();
        }

        public void Update(float dt)
        {
            try
            {
                Vector3 here = Transform.GetPosition(entity);
                uint jumper = Player.GetJumpUnitID();
                uint pusher = Player.GetPushUnitID();
                if (Fell(jumper)) Return(jumper, here + JumpUnitSpot);
                if (Fell(pusher)) Return(pusher, here + PushUnitSpot);
            }
            finally
            {
                Application.NotifyDone();
            }
        }

        bool Fell(uint unit)
        {
            return unit != Player.None && PlayerController.GetCheckpointID(unit) == Id && Transform.GetPosition(unit).y < FallLimit;
        }

        public void OnCollisionEnter(uint other)
        {
            if (!Units.IsUnit(other)) return;
            if (PlayerController.GetCheckpointID(other) == Id) return;
            PlayerController.SetCheckpointID(other, Id);
            Debug.Log("Checkpoint " + entity + " reached");
        }

        public void Reset()
        {
            uint jumper = Player.GetJumpUnitID();
            uint pusher = Player.GetPushUnitID();
            Vector3 here = Transform.GetPosition(entity);
            if (Holds(jumper)) Return(jumper, here + JumpUnitSpot);
            if (Holds(pusher)) Return(pusher, here + PushUnitSpot);
        }

        bool Holds(uint unit)
        {
            return unit != Player.None && PlayerController.GetCheckpointID(unit) == Id;
        }

        // A unit coming back to its spot while the other stands there takes the other spot, so
        // the two never end up one inside the other: the spots lie two widths apart, and no
        // unit stands over both.
        void Return(uint unit, Vector3 spot)
        {
            if (unit == Player.None) return;
            uint partner = unit == Player.GetJumpUnitID() ? Player.GetPushUnitID() : Player.GetJumpUnitID();
            if (partner != Player.None && Overlaps(Transform.GetPosition(partner), spot))
            {
                Vector3 here = Transform.GetPosition(entity);
                spot = here + new Vector3(-(spot.x - here.x), spot.y - here.y, spot.z - here.z);
            }
            Transform.SetPosition(unit, spot);
            Rigidbody.Stop(unit);
        }

        // Two units a unit's width or more apart stand side by side.
        static bool Overlaps(Vector3 a, Vector3 b)
        {
            const float Width = 1.0f, Height = 2.0f;
            return System.Math.Abs(a.x - b.x) < Width && System.Math.Abs(a.z - b.z) < Width && System.Math.Abs(a.y - b.y) < Height;
        }
    }
}
