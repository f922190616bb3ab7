namespace CSScript
{
    // A trigger box that saves progress: when either unit enters it, both units take its
    // checkpoint id, and a checkpoint reset brings both back to the checkpoint they hold.
    // The ids live in the units' components, so nothing outlives the scene. A unit that falls
    // out of the level comes back to the checkpoint it holds.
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
            uint jumper = Player.GetJumpUnitID();
            uint pusher = Player.GetPushUnitID();
            if (other != jumper && other != pusher) return;
            if (PlayerController.GetCheckpointID(other) == Id) return;
            PlayerController.SetCheckpointID(jumper, Id);
            PlayerController.SetCheckpointID(pusher, Id);
            Debug.Log("Checkpoint " + entity + " reached");
        }

        public void Reset()
        {
            uint jumper = Player.GetJumpUnitID();
            uint pusher = Player.GetPushUnitID();
            uint holder = jumper != Player.None ? jumper : pusher;
            if (holder == Player.None || PlayerController.GetCheckpointID(holder) != Id) return;
            Vector3 here = Transform.GetPosition(entity);
            Return(jumper, here + JumpUnitSpot);
            Return(pusher, here + PushUnitSpot);
        }

        static void Return(uint unit, Vector3 spot)
        {
            if (unit == Player.None) return;
            Transform.SetPosition(unit, spot);
            Rigidbody.Stop(unit);
        }
    }
}
