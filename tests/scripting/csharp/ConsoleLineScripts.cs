using System;
using System.Threading;

namespace CSScript
{
    // Scripts that write to the console as careless scripts do: a line never ended, two threads
    // writing pieces of lines at once, a thread aborted halfway through its line.
    public static class ConsoleLineScripts
    {
        static readonly TimeSpan patience = TimeSpan.FromSeconds(20);

        // How much the managed heap grew while `piece` was written `times` times without a
        // newline; the line is ended afterwards. Each piece is written in two calls split after
        // its first character, which parts a surrogate pair the piece starts with.
        public static long GrowthOfAnUnendedLine(string piece, int times)
        {
            char[] characters = piece.ToCharArray();
            long before = GC.GetTotalMemory(true);
            for (int i = 0; i < times; ++i)
            {
                Console.Write(characters, 0, 1);
                Console.Write(characters, 1, characters.Length - 1);
            }
            long growth = GC.GetTotalMemory(true) - before;
            Console.WriteLine();
            return growth;
        }

        // Two threads, "A" and "B", take turns writing `pieces` pieces of a line each, through
        // each way of writing, and then "\r" and "\n" as pieces of their own; A ends its line
        // first. False when a turn never came.
        public static bool TakeTurns(int pieces)
        {
            SemaphoreSlim[] turn = { new SemaphoreSlim(1), new SemaphoreSlim(0) };
            bool[] finished = new bool[2];
            Thread[] writers = new Thread[2];
            for (int w = 0; w < 2; ++w)
            {
                int writer = w;
                string name = writer == 0 ? "A" : "B";
                writers[writer] = new Thread(() =>
                {
                    for (int i = 0; i < pieces + 2; ++i)
                    {
                        if (!turn[writer].Wait(patience)) return;
                        string text = i == pieces ? "\r" : i == pieces + 1 ? "\n" : (i == 0 ? "" : " ") + name + i;
                        switch (i % 3)
                        {
                        case 0: Console.Write(text); break;
                        case 1: Console.Write(text.ToCharArray()); break;
                        default: foreach (char c in text) Console.Write(c); break;
                        }
                        turn[1 - writer].Release();
                    }
                    finished[writer] = true;
                });
                writers[writer].Start();
            }
            foreach (Thread writer in writers)
                if (!writer.Join(patience)) return false;
            return finished[0] && finished[1];
        }

        // A thread of its own writes `other` and ends without ending its line; the calling
        // thread writes `mine` and "\r", and flushes. False when the other thread did not end.
        public static bool FlushMidLine(string other, string mine)
        {
            Thread thread = new Thread(() => Console.Write(other));
            thread.Start();
            if (!thread.Join(patience)) return false;
            Console.Write(mine + "\r");
            Console.Out.Flush();
            return true;
        }

        // A thread writes `cut` and goes on writing dots until it is aborted; another thread then
        // writes `whole` as a line. False when a thread did not do its part in time.
        public static bool AbortMidLine(string cut, string whole)
        {
            using (ManualResetEvent written = new ManualResetEvent(false))
            {
                Thread aborted = new Thread(() =>
                {
                    Console.Write(cut);
                    written.Set();
                    while (true) Console.Write('.');
                });
                aborted.Start();
                if (!written.WaitOne(patience)) return false;
                aborted.Abort();
                if (!aborted.Join(patience)) return false;
            }
            Thread next = new Thread(() => Console.WriteLine(whole));
            next.Start();
            return next.Join(patience);
        }
    }
}
