using System;
using System.IO;
using System.Threading;

namespace CSScript
{
    // The game's application object as scripts that start threads of their own would leave the
    // program: made at the runtime's start, it starts the threads $CORVANE_SCRIPT_THREADS names
    // (comma-separated), then says "script threads started". Built into the game's assembly in
    // place of the shipped one. The reading thread reads "script_thread.fifo", a named pipe in
    // the working folder.
    public class MainApplication
    {
        static MainApplication instance;
        static readonly object held = new object();
        static volatile int spins;
        static Timer timer;

        public static MainApplication getInst()
        {
            if (instance == null)
            {
                instance = new MainApplication();
                // Raised by the runtime's clean-up, which waits for the foreground threads first.
                AppDomain.CurrentDomain.ProcessExit += (sender, e) => Console.WriteLine("the runtime cleaned up");
                string names = Environment.GetEnvironmentVariable("CORVANE_SCRIPT_THREADS") ?? "";
                foreach (string name in names.Split(new[] { ',' }, StringSplitOptions.RemoveEmptyEntries)) Start(name);
                Console.WriteLine("script threads started");
            }
            return instance;
        }

        public void Main()
        {
        }

        // A pipe this thread holds both ends of: nothing ever comes.
        static void ReadForGood()
        {
            using (FileStream pipe = new FileStream("script_thread.fifo", FileMode.Open, FileAccess.ReadWrite))
                pipe.Read(new byte[1], 0, 1);
        }

        static void Start(string kind)
        {
            switch (kind)
            {
            case "busy":
                new Thread(() => { while (true) ++spins; }).Start();
                break;
            case "sleeping":
                new Thread(() => Thread.Sleep(Timeout.Infinite)).Start();
                break;
            case "locked":
            {
                // One thread holds the lock for good, the other waits for it.
                using (ManualResetEvent taken = new ManualResetEvent(false))
                {
                    new Thread(() => { lock (held) { taken.Set(); Thread.Sleep(Timeout.Infinite); } }).Start();
                    taken.WaitOne();
                }
                new Thread(() => { lock (held) { } }).Start();
                break;
            }
            case "reading":
                new Thread(ReadForGood).Start();
                break;
            case "background":
                new Thread(() => { while (true) ++spins; }) { IsBackground = true }.Start();
                break;
            case "background-reading":
                new Thread(ReadForGood) { IsBackground = true }.Start();
                break;
            case "ended":
            {
                Thread done = new Thread(() => { });
                done.Start();
                done.Join();
                Thread failed = new Thread(() => { throw new InvalidOperationException("a thread that failed"); });
                failed.Start();
                failed.Join();
                break;
            }
            case "pool":
                ThreadPool.QueueUserWorkItem(state => Thread.Sleep(Timeout.Infinite));
                break;
            case "timer":
                timer = new Timer(state => ++spins, null, 0, 100);
                break;
            default:
                QuitHoldingScripts.Start(kind);
                break;
            }
        }
    }
}
