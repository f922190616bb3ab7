namespace CSScript
{
    // A loading scene shows its level's picture for a moment, then asks for the level. The
    // request is repeated every frame after that: the engine ignores it while a scene change
    // is already pending, so one that started elsewhere wins and none is lost.
    public class LoadingScreen
    {
        // Seconds the picture stays before the level is asked for.
        public const float ShowTime = 2.0f;

        readonly string level;
        float shown;

        public LoadingScreen(string level)
        {
            this.level = level;
        }

        public void Tick(float dt)
        {
            shown += dt;
            if (shown >= ShowTime) Application.ChangeScene(level);
        }
    }

    // One class per loading scene, each naming the level it leads to.
    public class LoadLevelOne
    {
        public static LoadLevelOne getInst() { return new LoadLevelOne(); }

        readonly LoadingScreen screen = new LoadingScreen("LevelOne");

        public void PreUpdate(float dt) { Application.NotifyDone(); }

        public void Update(float dt)
        {
            try { screen.Tick(dt); }
            finally { Application.NotifyDone(); }
        }
    }

    public class LoadLevelTwo
    {
        public static LoadLevelTwo getInst() { return new LoadLevelTwo(); }

        readonly LoadingScreen screen = new LoadingScreen("LevelTwo");

        public void PreUpdate(float dt) { Application.NotifyDone(); }

        public void Update(float dt)
        {
            try { screen.Tick(dt); }
            finally { Application.NotifyDone(); }
        }
    }

    public class LoadLevelThree
    {
        public static LoadLevelThree getInst() { return new LoadLevelThree(); }

        readonly LoadingScreen screen = new LoadingScreen("LevelThree");

        public void PreUpdate(float dt) { Application.NotifyDone(); }

        public void Update(float dt)
        {
            try { screen.Tick(dt); }
            finally { Application.NotifyDone(); }
        }
    }
}
