namespace CSScript
{
    // A trigger box that saves progress: a unit that enters it takes its checkpoint id, and a
    // checkpoint reset brings both units back to the last checkpoint reached.
    public class Checkpoint
    {
        public static Checkpoint getInst() { return new Checkpoint(); }

        // The last checkpoint reached in this scene; scripts are bound afresh with every scene.
        static Checkpoint reached;

        // Units stand side by side above the checkpoint when they come back.
        static readonly Vector3 JumpUnitSpot = new Vector3(-1.0f, 1.5f, 0);
        static readonly Vector3 PushUnitSpot = new Vector3(1.0f, 1.5f, 0);

        uint entity;

        public void Start(uint id)
        {
            entity = id;
            if (reached != null && reached.entity == id) reached = null;
        }

        public void PreUpdate(float dt)
        {
            Application.NotifyDone();
        }

        public void Update(float dt)
        {
            Application.NotifyDone();
        }

        public void OnCollisionEnter(uint other)
        {
            if (other != Player.GetJumpUnitID() && other != Player.GetPushUnitID()) return;
            // The checkpoint's own entity index is its id: unique within the scene.
            if (PlayerController.GetCheckpointID(other) == (int)entity) return;
            PlayerController.SetCheckpointID(other, (int)entity);
            reached = this;
            Debug.Log("Checkpoint " + entity + " reached");
        }

        public void Reset()
        {
            if (reached != this) return;
            Vector3 here = Transform.GetPosition(entity);
            Return(Player.GetJumpUnitID(), here + JumpUnitSpot);
            Return(Player.GetPushUnitID(), here + PushUnitSpot);
        }

        static void Return(uint unit, Vector3 spot)
        {
            if (unit == Player.None) return;
            Transform.SetPosition(unit, spot);
            Rigidbody.Stop(unit);
        }
    }
}
