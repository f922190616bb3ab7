namespace CSScript
{
    // The end of a level: once both units stand in the goal's box together, the level's win
    // screen ("Level1WinScreen", "Level2WinScreen" or "Level3WinScreen") and the "Next Level"
    // button, which wait below the screen, move into view, and the game pauses so the
    // button can be clicked or reached with the gamepad. It stays paused while the button is
    // shown: the pause key resumes a paused game, and a level running under the win screen
    // would capture the pointer and leave the button out of the gamepad's reach.
    public unsafe class LevelGoal
    {
        public static LevelGoal getInst() { return new LevelGoal(); }

        static readonly string[] WinScreens = { "Level1WinScreen", "Level2WinScreen", "Level3WinScreen" };
        public const string NextButton = "Next Level";
        static readonly Vector3 WinScreenSpot = new Vector3(0, 60, 2.5f);
        static readonly Vector3 NextButtonSpot = new Vector3(0, -330, 2.6f);

        uint entity;
        uint nextButton = Player.None;
        bool reached;

        public void Start(uint id)
        {
            entity = id;
            reached = false;
        }

        public void PreUpdate(float dt)
        {
            Application.NotifyDone();
        }

        public void Update(float dt)
        {
            try
            {
                if (reached)
                {
                    if (ButtonShown()) Application.Pause();
                    return;
                }
                if (!BothInside()) return;
                reached = true;
                foreach (string screen in WinScreens) Show(Scene.FindEntity(screen), WinScreenSpot);
                nextButton = Scene.FindEntity(NextButton);
                Show(nextButton, NextButtonSpot);
                Application.TriggerTaggedSound("ButtonClickSFX");
                // The units stop and the cursor shows, so the button can be clicked.
                Application.Pause();
                Debug.Log("Level goal reached");
            }
            finally
            {
                Application.NotifyDone();
            }
        }

        bool BothInside()
        {
            uint jumper = Player.GetJumpUnitID();
            uint pusher = Player.GetPushUnitID();
            if (jumper == Player.None || pusher == Player.None) return false;
            return Units.Inside(entity, Transform.GetPosition(jumper)) && Units.Inside(entity, Transform.GetPosition(pusher));
        }

        bool ButtonShown()
        {
            if (nextButton == Player.None) return false;
            void* look = Mesh.getaddress(nextButton);
            return look != null && Mesh.getactive(look);
        }

        static void Show(uint entity, Vector3 spot)
        {
            if (entity != Player.None) Transform.SetPosition(entity, spot);
        }
    }
}
