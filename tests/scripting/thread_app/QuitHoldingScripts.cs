using System;
using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;
using System.Threading;
using System.Threading.Tasks;

namespace CSScript
{
    // Ordinary C# that holds the runtime's clean-up at the quit for good, none of it through a
    // thread counted as a script's; and a script thread the count must not miss however it looks
    // ("monitor-entering").
    static class QuitHoldingScripts
    {
        static readonly object gate = new object();
        static volatile int spins;
        static Timer timer;

        [DllImport("libc", EntryPoint = "system")]
        static extern int RunCommand(string command);

        class NeverFinished
        {
            ~NeverFinished() { Thread.Sleep(Timeout.Infinite); }
        }

        [MethodImpl(MethodImplOptions.NoInlining)]
        static void LeaveAnObjectToFinalize()
        {
            new NeverFinished();
        }

        static void SleepForGood()
        {
            Thread.Sleep(Timeout.Infinite);
        }

        static void MakeThisThreadForeground()
        {
            Thread.CurrentThread.IsBackground = false;
            Thread.Sleep(Timeout.Infinite);
        }

        public static void Start(string kind)
        {
            switch (kind)
            {
            case "pool-made-foreground":
                ThreadPool.QueueUserWorkItem(state => MakeThisThreadForeground());
                break;
            case "timer-made-foreground":
                timer = new Timer(state => MakeThisThreadForeground(), null, 0, Timeout.Infinite);
                break;
            case "long-running-made-foreground":
                Task.Factory.StartNew(MakeThisThreadForeground, TaskCreationOptions.LongRunning);
                break;
            case "pool-finally-loop":
                ThreadPool.QueueUserWorkItem(state => { try { } finally { while (true) ++spins; } });
                break;
            case "task-finally-loop":
                Task.Run(() => { try { } finally { while (true) Thread.Sleep(10); } });
                break;
            case "pool-system-sleep":
                ThreadPool.QueueUserWorkItem(state => RunCommand("sleep 5"));
                break;
            case "library-delegate-finally-loop":
                // Taken for the class library's own thread: its start is Action.Invoke.
                new Thread(((Action)(() => { try { } finally { while (true) Thread.Sleep(10); } })).Invoke) { IsBackground = true }.Start();
                break;
            case "exit-handler-never-returns":
                AppDomain.CurrentDomain.ProcessExit += (sender, e) => Thread.Sleep(Timeout.Infinite);
                break;
            case "exit-handler-starts-foreground":
                AppDomain.CurrentDomain.ProcessExit += (sender, e) => new Thread(SleepForGood).Start();
                break;
            case "exit-handler-waits-on-task":
            {
                Task loop = Task.Run(() => { while (true) Thread.Sleep(10); });
                AppDomain.CurrentDomain.ProcessExit += (sender, e) => loop.Wait();
                break;
            }
            case "finalizer-never-returns":
                LeaveAnObjectToFinalize();
                GC.Collect();
                break;
            case "monitor-entering":
                // A foreground thread whose start is the class library's own method, waiting at
                // the quit for a lock the main thread holds for good.
                Monitor.Enter(gate);
                new Thread(Monitor.Enter).Start(gate);
                break;
            }
        }
    }
}
