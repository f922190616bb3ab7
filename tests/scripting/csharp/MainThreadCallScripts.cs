using System;
using System.Threading;

namespace CSScript
{
    // A script that makes engine calls where it likes: on the engine's thread (the caller's), on a
    // thread of its own, as a thread-pool item or from a timer. Each call is named as a script
    // spells it; the component calls act on the entity Prepare was given, whose addresses are
    // taken on the engine's thread as a script's Start would keep them.
    public static unsafe class MainThreadCallScripts
    {
        static readonly TimeSpan patience = TimeSpan.FromSeconds(20);
        static uint entity;
        static void* label;
        static void* place;
        static Timer timer;

        public static void Prepare(uint id)
        {
            entity = id;
            label = Name.getaddress(id);
            place = Transform.getaddress(id);
        }

        static Action Call(string call)
        {
            switch (call)
            {
            case "Application.TriggerTaggedSound": return () => Application.TriggerTaggedSound("Music");
            case "Application.StopTaggedSound": return () => Application.StopTaggedSound("Music");
            case "Name.setname": return () => Name.setname(label, "renamed");
            case "Transform.setposition": return () => Transform.setposition(place, 1, 2, 3);
            case "Name.getaddress": return () => { if (Name.getaddress(entity) == null) throw new NullReferenceException("no name"); };
            case "Player.GetJumpUnitID": return () => { if (Player.GetJumpUnitID() != entity) throw new ArgumentException("another unit"); };
            case "Debug.Log": return () => Debug.Log("logged off the engine's thread");
            case "Application.NotifyDone": return () => Application.NotifyDone();
            }
            throw new ArgumentException("no call named " + call);
        }

        static string Outcome(Action call)
        {
            try
            {
                call();
                return "returned";
            }
            catch (Exception thrown)
            {
                return thrown.GetType().FullName + ": " + thrown.Message;
            }
        }

        // What came of the call where `where` says: "returned", or the exception's type and message.
        public static string Caught(string where, string call)
        {
            Action body = Call(call);
            string outcome = "never ran";
            using (ManualResetEvent done = new ManualResetEvent(false))
            {
                WaitCallback run = state => { outcome = Outcome(body); done.Set(); };
                switch (where)
                {
                case "engine": run(null); break;
                case "thread": new Thread(() => run(null)).Start(); break;
                case "pool item": ThreadPool.QueueUserWorkItem(run); break;
                case "timer": timer = new Timer(state => run(state), null, 0, Timeout.Infinite); break;
                default: throw new ArgumentException("no place named " + where);
                }
                if (!done.WaitOne(patience)) return "timed out";
            }
            return outcome;
        }

        // Makes the call on a thread of its own that does not catch; true once that thread has ended.
        public static bool Uncaught(string call)
        {
            Action body = Call(call);
            Thread thread = new Thread(() => body());
            thread.Start();
            return thread.Join(patience);
        }
    }
}
