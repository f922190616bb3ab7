using System;
using System.Threading;

namespace CSScript
{
    // A script's own exception type, which the runtime cannot carry from one domain to another.
    public class ThreadFault : Exception
    {
        public ThreadFault(string message) : base(message) { }
    }

    // Scripts whose own threads fail: each starts one way of running code off the engine's thread,
    // makes it throw `message`, and answers whether the thread that threw went on afterwards (the
    // thread ended, or the pool worker ran a later item), which it cannot do if the runtime ended
    // the program for the exception.
    public static class ThreadFaultScripts
    {
        static readonly TimeSpan patience = TimeSpan.FromSeconds(20);
        static volatile int faultedWorker = -1;
        static Timer timer;

        public static bool OwnThread(string message)
        {
            Thread thread = new Thread(() => { throw new ThreadFault(message); });
            thread.Start();
            return thread.Join(patience);
        }

        public static bool PoolItem(string message)
        {
            faultedWorker = -1;
            ThreadPool.QueueUserWorkItem(state => Throw(message));
            return FaultedWorkerCarriesOn();
        }

        public static bool TimerCallback(string message)
        {
            faultedWorker = -1;
            timer = new Timer(state => Throw(message), null, 0, Timeout.Infinite);
            return FaultedWorkerCarriesOn();
        }

        static void Throw(string message)
        {
            faultedWorker = Thread.CurrentThread.ManagedThreadId;
            throw new ThreadFault(message);
        }

        // Items go to whichever worker is free, so items are queued one at a time until one runs
        // on the worker that threw.
        static bool FaultedWorkerCarriesOn()
        {
            DateTime deadline = DateTime.UtcNow + patience;
            while (DateTime.UtcNow < deadline)
            {
                int faulted = faultedWorker;
                if (faulted == -1)
                {
                    Thread.Sleep(1);
                    continue;
                }
                bool same = false;
                using (ManualResetEvent ran = new ManualResetEvent(false))
                {
                    ThreadPool.QueueUserWorkItem(state => { same = Thread.CurrentThread.ManagedThreadId == faulted; ran.Set(); });
                    if (!ran.WaitOne(patience)) return false;
                }
                if (same) return true;
            }
            return false;
        }
    }
}
