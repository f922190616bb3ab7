using System.Collections.Generic;

namespace CSScript
{
    // The end of a level: once both units stand in the goal's box together, the level's win
    // screen ("Level1WinScreen", "Level2WinScreen" or "Level3WinScreen") and the "Next Level"
    // button, which wait below the screen, move into view. The level's game mode sees the
    // button in view and holds the game paused, so the units stop, the cursor shows and the
    // button can be clicked or reached with the gamepad.
    public unsafe class LevelGoal
    {
        public static LevelGoal getInst() { return new LevelGoal(); }

        static readonly string[] WinScreens = { "Level1WinScreen", "Level2WinScreen", "Level3WinScreen" };
        public const string NextButton = "Next Level";
        static readonly Vector3 WinScreenSpot = new Vector3(0, 60, 2.5f);
        static readonly Vector3 NextButtonSpot = new Vector3(0, -330, 2.6f);

        uint entity;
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
                if (reached || !BothInside()) return;
                reached = true;
                Dictionary<string, uint> named = Scene.NamedFrom("");
                foreach (string screen in WinScreens) Show(named, screen, WinScreenSpot);
                Show(named, NextButton, NextButtonSpot);
                Application.TriggerTaggedSound("ButtonClickSFX");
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

        static void Show(Dictionary<string, uint> named, string name, Vector3 spot)
        {
            uint found;
            if (named.TryGetValue(name, out found)) Transform.SetPosition(found, spot);
        }
    }
}
