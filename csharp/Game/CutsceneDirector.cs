namespace CSScript
{
    // Runs a cut-scene's ending: once the camera's ride is over, the button on to the next
    // scene comes into view. The director's children are the camera ("Cutscene Camera") and
    // the button ("Continue"), which waits ContinueDrop pixels below its place, off the screen.
    //
    // The ride is over when the camera has stopped moving along its path for longer than any
    // stop the ride makes on the way. A camera that never moves (no path system, or a path it
    // cannot follow) ends the ride the same way, so a cut-scene never keeps the player.
    public unsafe class CutsceneDirector
    {
        public static CutsceneDirector getInst() { return new CutsceneDirector(); }

        public const float ContinueDrop = 2000.0f;
        // Longer than the longest stop of the authored rides (0.8 seconds).
        public const float StillTime = 1.5f;

        uint cameraEntity = Player.None;
        uint button = Player.None;
        float lastDistance;
        float still;
        bool shown;

        public void Start(uint id)
        {
            void* family = Parent.getaddress(id);
            cameraEntity = Found(Parent.getchildidofname(family, "Cutscene Camera"));
            button = Found(Parent.getchildidofname(family, "Continue"));
            if (cameraEntity == Player.None || button == Player.None)
                Debug.Log("CutsceneDirector: entity " + id + " has no child named \"Cutscene Camera\" or \"Continue\"");
        }

        public void PreUpdate(float dt)
        {
            Application.NotifyDone();
        }

        public void Update(float dt)
        {
            try
            {
                if (shown || cameraEntity == Player.None || button == Player.None) return;
                float distance = PathFollower.getdistance(PathFollower.getaddress(cameraEntity));
                if (distance != lastDistance)
                {
                    lastDistance = distance;
                    still = 0;
                    return;
                }
                still += dt;
                if (still > StillTime) ShowContinue();
            }
            finally
            {
                Application.NotifyDone();
            }
        }

        void ShowContinue()
        {
            shown = true;
            Transform.SetPosition(button, Transform.GetPosition(button) + new Vector3(0, ContinueDrop, 0));
        }

        static uint Found(int entity)
        {
            return entity < 0 ? Player.None : (uint)entity;
        }
    }
}
