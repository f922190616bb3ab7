namespace CSScript
{
    // The application object the engine creates once at start-up and keeps for the whole run.
    public class MainApplication
    {
        static MainApplication instance;

        public static MainApplication getInst()
        {
            if (instance == null) instance = new MainApplication();
            return instance;
        }

        public void Main()
        {
        }
    }
}
