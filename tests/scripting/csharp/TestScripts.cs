using System;
using System.Collections.Generic;
using System.Globalization;

// Scripts the runtime tests attach to entities. Each one writes what happened to it into its
// entity's name, so a test reads the calls back in order through the engine's own accessors.
namespace CSScript
{
    static class Trace
    {
        public static unsafe void Add(uint entity, string what)
        {
            void* label = Name.getaddress(entity);
            Name.setname(label, Name.getname(label) + what + ";");
        }
    }

    // Declares every entry point the engine looks for.
    public class FullScript
    {
        public static FullScript getInst() { return new FullScript(); }
        uint entity;
        public void Start(uint id) { entity = id; Trace.Add(id, "Start(" + id + ")"); }
        public void PreUpdate(float dt) { Trace.Add(entity, "PreUpdate"); Application.NotifyDone(); }
        public void Update(float dt) { Trace.Add(entity, "Update"); Application.NotifyDone(); }
        public void Destroy() { Trace.Add(entity, "Destroy"); }
        public void OnCollisionEnter(uint other) { Trace.Add(entity, "Enter(" + other + ")"); }
        public void OnCollisionStay(uint other) { Trace.Add(entity, "Stay(" + other + ")"); }
        public void OnCollisionExit(uint other) { Trace.Add(entity, "Exit(" + other + ")"); }
        public void Reset() { Trace.Add(entity, "Reset"); }
    }

    public class UpdateOnlyScript
    {
        public static UpdateOnlyScript getInst() { return new UpdateOnlyScript(); }
        public void Update(float dt) { Application.NotifyDone(); }
    }

    public class NoMethodsScript
    {
        public static NoMethodsScript getInst() { return new NoMethodsScript(); }
    }

    public class NullInstanceScript
    {
        public static NullInstanceScript getInst() { return null; }
        public void Start(uint id) { Trace.Add(id, "Start"); }
    }

    // One object for every entity that names it: getInst decides, not the engine.
    public class SharedScript
    {
        static SharedScript shared;
        public static SharedScript getInst() { if (shared == null) shared = new SharedScript(); return shared; }
        public void Start(uint id) { Trace.Add(id, "Shared"); }
    }

    public class ThrowingScript
    {
        public static ThrowingScript getInst() { return new ThrowingScript(); }
        public void Start(uint id) { throw new InvalidOperationException("thrown from Start"); }
        public void PreUpdate(float dt) { throw new InvalidOperationException("thrown from PreUpdate"); }
        public void Update(float dt) { throw new InvalidOperationException("thrown from Update"); }
    }

    public class DoubleReportScript
    {
        public static DoubleReportScript getInst() { return new DoubleReportScript(); }
        public void PreUpdate(float dt) { Application.NotifyDone(); Application.NotifyDone(); }
        public void Update(float dt) { Application.NotifyDone(); Application.NotifyDone(); }
    }

    public class SilentScript
    {
        public static SilentScript getInst() { return new SilentScript(); }
        public void PreUpdate(float dt) { }
    }

    // Reports from a thread of its own, after its call has returned.
    public class LateReportScript
    {
        public static LateReportScript getInst() { return new LateReportScript(); }
        public void PreUpdate(float dt)
        {
            var reporter = new System.Threading.Thread(() => { System.Threading.Thread.Sleep(20); Application.NotifyDone(); });
            reporter.Start();
        }
    }

    // Tells which build of the assembly is running.
    public class VersionScript
    {
        public static VersionScript getInst() { return new VersionScript(); }
#if RELOADED
        const string Version = "reloaded";
#else
        const string Version = "original";
#endif
        uint entity;
        public void Start(uint id) { entity = id; Trace.Add(id, Version); }
        public void Update(float dt) { Trace.Add(entity, Version); Application.NotifyDone(); }
    }

    // Lives on a proxy-capable base, which belongs to its domain: a reload cannot carry it.
    public class UncarriedScript : MarshalByRefObject
    {
        public static UncarriedScript getInst() { return new UncarriedScript(); }
        public void Start(uint id) { Trace.Add(id, "Start"); }
    }

    public enum Mood { Calm, Busy }

    public struct Spot
    {
        public float x;
        public string label;
        public Spot(float x, string label) { this.x = x; this.label = label; }
        public override string ToString() { return x.ToString(CultureInfo.InvariantCulture) + ":" + label; }
    }

    public class Link
    {
        public int count;
        public Link other;
    }

    // Keeps state of every kind a script may keep; each Update counts on and writes all of it
    // out. A reload must carry it into the new code; the reloaded build adds a field, changes
    // the type of another and writes both out too.
    public class StatefulScript
    {
        public static StatefulScript getInst() { return new StatefulScript(); }

        uint entity;
        int updates;
        double total;
        bool flag;
        Mood mood;
        string text;
        Vector3 place;
        Spot spot;
        Spot[] spots;
        int[] numbers;
        Link first;
        Link second;
        List<int> list;
        Dictionary<string, int> table;
        object boxed;
        Action callback;
#if RELOADED
        float added = 2.5f;
        string changed;
#else
        int changed = 7;
#endif

        public void Start(uint id)
        {
            entity = id;
            total = 0.25;
            flag = true;
            mood = Mood.Busy;
            text = "carried";
            place = new Vector3(1, 2, 3);
            spot = new Spot(4, "spot");
            spots = new Spot[] { new Spot(5, "a"), new Spot(6, null) };
            numbers = new int[] { 7, 8, 9 };
            first = new Link { count = 10 };
            second = new Link { count = 11, other = first };
            first.other = second;
            list = new List<int> { 12, 13 };
            table = new Dictionary<string, int> { { "fourteen", 14 } };
            boxed = 15L;
            callback = () => { };
        }

        public void Update(float dt)
        {
            ++updates;
            CultureInfo c = CultureInfo.InvariantCulture;
            string state = updates + "|" + total.ToString(c) + "|" + flag + "|" + mood + "|" + text + "|" + place + "|" + spot + "|"
                         + string.Join(",", spots) + "|" + string.Join(",", numbers) + "|" + first.count + "," + second.count + ","
                         + ReferenceEquals(first.other, second) + "," + ReferenceEquals(second.other, first) + "|" + string.Join(",", list) + "|"
                         + table["fourteen"] + "|" + boxed + "|" + (callback == null ? "no callback" : "callback");
#if RELOADED
            state += "|" + added.ToString(c) + "|" + (changed ?? "null");
#else
            state += "|" + changed;
#endif
            Trace.Add(entity, state);
            Application.NotifyDone();
        }
    }

    // Reads values of every kind the calls return and writes them back as text, so the tests
    // can check that the runtime and the engine agree on how each kind is passed.
    public unsafe class MarshalProbe
    {
        public static MarshalProbe getInst() { return new MarshalProbe(); }
        public void Start(uint id)
        {
            void* place = Transform.getaddress(id);
            Vector3 p = Transform.getposition(place);
            byte layer = CollisionLayer.getcollisionlayer(CollisionLayer.getaddress(id));
            bool pushable = Tools.Tag.IsPushable(id);
            bool frozen = Freezable.getfrozen(Freezable.getaddress(id));
            uint[] all = Player.GetAllPushable();
            float speed = Rigidbody.VelocityMagnitudeSquared(Rigidbody.getaddress(id));
            int missing = Parent.getchildidofname(Parent.getaddress(id), "nobody");
            CultureInfo c = CultureInfo.InvariantCulture;
            string text = p.x.ToString(c) + "," + p.y.ToString(c) + "," + p.z.ToString(c) + "|" + layer + "|" + pushable + "|" + frozen + "|"
                        + all.Length + ":" + string.Join(",", all) + "|" + speed.ToString(c) + "|" + missing;
            Transform.setposition(place, p.x + 1, p.y + 2, p.z + 3);
            CollisionLayer.setcollisionlayer(CollisionLayer.getaddress(id), 261);
            Freezable.setfrozen(Freezable.getaddress(id), true);
            Name.setname(Name.getaddress(id), text);
        }
    }
}
