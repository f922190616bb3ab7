using System;

namespace CSScript
{
    // The engine logs an exception that ends a script's thread itself, as one line of its log.
    // Without a listener the runtime would also write the exception out, in its own words.
    //
    // Only the live script domain listens. For a thread of another domain the runtime would first
    // carry the exception into the listening domain, and a script's own exception type cannot be
    // carried: that ends the program.
    public static class ThreadFaults
    {
        // The engine calls these in the domain concerned: Listen when a domain goes live, and
        // StopListening in the root domain once a reload has made another domain live.
        public static void Listen()
        {
            AppDomain.CurrentDomain.UnhandledException += LeaveToTheEngine;
        }

        public static void StopListening()
        {
            AppDomain.CurrentDomain.UnhandledException -= LeaveToTheEngine;
        }

        static void LeaveToTheEngine(object sender, UnhandledExceptionEventArgs unhandled)
        {
        }
    }
}
