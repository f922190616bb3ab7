using System;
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
        public void Start(uint id) { Trace.Add(id, Version); }
        public void Update(float dt) { Application.NotifyDone(); }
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
