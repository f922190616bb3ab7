/*
 * Checks the table of engine functions that managed scripts may call: its contents and order, its
 * agreement with the script library, and its rule about threads. One test compares
 * mono::InternalCalls() with a written-out list, and another reads the declarations in
 * Scriptlib.dll and matches them with the table both ways. The thread tests share a fixture that
 * plays a tagged sound, creates a named unit and hands that unit to a managed helper class through
 * Prepare. They then ask the helper to make the calls listed by CallCases from different threads,
 * and look at the engine state those calls would change.
 */
#include "mono_fixture.h"

#include "platform/audio/silent_backend.h"
#include "platform/audio_test_bank.h"
#include "scripting/internal_calls.h"
#include "scripting/invoke.h"
#include "serialization/log_capture.h"
#include "systems/sound_system.h"

#include <mono/metadata/appdomain.h>
#include <mono/metadata/attrdefs.h>
#include <mono/metadata/assembly.h>
#include <mono/metadata/class.h>
#include <mono/metadata/debug-helpers.h>
#include <mono/metadata/image.h>
#include <mono/metadata/loader.h>
#include <mono/metadata/metadata.h>
#include <mono/metadata/tokentype.h>

#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace
{
    using namespace scripting_test;

    // One managed class with its calls. The name leaves out the leading "CSScript." but keeps any
    // inner namespace, as in "Tools.Raycast"; an entry is the method with its parameter types in
    // Mono's spelling, so a C# float is written "single".
    struct managed_class
    {
        const char* name;
        std::vector<const char*> entries;
    };

    // The calls scripts may make, as the scripts spell them, in registration order: 35 classes,
    // 216 calls, nothing more.
    const managed_class expected_calls[] = {
        {"Tools.CameraTools", {"MoveForward()", "MoveBackward()", "MoveLeft()", "MoveRight()", "MoveUp()", "MoveDown()", "RotateUp()", "RotateDown()", "RotateLeft()", "RotateRight()"}},
        {"Input", {"IsKeyPress(int)", "IsKeyPressDown(int)", "IsKeyPressUp(int)", "IsGamepadButtonPress(int)", "IsGamepadButtonPressDown(int)", "IsGamepadButtonPressUp(int)", "IsMousePress(int)", "IsMouseDown(int)", "IsMouseUp(int)"}},
        {"Player", {"GetJumpUnitID()", "GetPushUnitID()", "GetDialogueTextID()", "TogglePlayers()", "GetAllFreezeable()", "GetAllPushable()"}},
        {"Tools.Raycast", {"rayaab(uint)"}},
        {"Tools.Tag", {"IsPushable(uint)", "IsFreezable(uint)"}},
        {"Application", {"Quit()", "ChangeScene(string)", "TriggerTaggedSound(string)", "TriggerGroupTaggedSound(string)", "Trigger3DTaggedSound(string,single,single,single,single,single,single,uint)", "StopTaggedSound(string)", "StopTaggedSoundComp(uint)", "NotifyDone()"}},
        {"Debug", {"Log(string)", "LogLineStart(string,long)"}},
        {"AABB", {"getaddress(uint)", "getcollided(void*)"}},
        {"Animator", {"getaddress(uint)", "getcurrentanimationname(void*)", "setcurrentanimationname(void*,string)", "getcurrentanimationtime(void*)", "setcurrentanimationtime(void*,single)", "getplayonce(void*)", "setplayonce(void*,bool)", "getfinishedanimating(void*)", "getpauseanimation(void*)", "setpauseanimation(void*,bool)", "getpauseattime(void*)", "setpauseattime(void*,single)", "getreversed(void*)", "setreversed(void*,bool)"}},
        {"BoundingBox", {"getaddress(uint)", "getmin(uint)", "setmin(uint,single,single,single)", "getmax(uint)", "setmax(uint,single,single,single)", "getcollided(uint)"}},
        {"Transform", {"getaddress(uint)", "getoffset(void*)", "setoffset(void*,single,single,single)", "getposition(void*)", "setposition(void*,single,single,single)"}},
        {"Mesh", {"getaddress(uint)", "getmodel(void*)", "gettexture(void*)", "getbias(void*)", "getactive(void*)", "setmodel(void*,string)", "settexture(void*,string)", "setbias(void*,int)", "setactive(void*,bool)"}},
        {"Name", {"getaddress(uint)", "getname(void*)", "setname(void*,string)"}},
        {"Offset", {"getaddress(uint)", "getposoffset(void*)", "setposoffset(void*,single,single,single)", "getrotoffset(void*)", "setrotoffset(void*,single,single,single)", "getscaleoffset(void*)", "setscaleoffset(void*,single,single,single)"}},
        {"Rotation", {"getaddress(uint)", "getvalue(void*)", "setvalue(void*,single,single,single)"}},
        {"Scale", {"getaddress(uint)", "getvalue(void*)", "setvalue(void*,single,single,single)"}},
        {"CollisionLayer", {"getaddress(uint)", "getcollisionlayer(void*)", "setcollisionlayer(void*,uint)"}},
        {"PathFollower", {"getaddress(uint)", "getpathid(void*)", "getdistance(void*)", "gettravelspeed(void*)", "getbackandforth(void*)", "getreversed(void*)", "getpausetravel(void*)", "setpathid(void*,int)", "setdistance(void*,single)", "settravelspeed(void*,single)", "setbackandforth(void*,bool)", "setreversed(void*,bool)", "setpausetravel(void*,bool)"}},
        {"Mass", {"getaddress(uint)", "getmass(void*)", "getinvmass(void*)", "setmass(void*,single)", "setinvmass(void*,single)"}},
        {"Rigidbody", {"getaddress(uint)", "getaccel(void*)", "getvelocity(void*)", "setaccel(void*,single,single,single)", "setvelocity(void*,single,single,single)", "VelocityMagnitudeSquared(void*)"}},
        {"Rigidforce", {"getaddress(uint)", "getstaticfriction(void*)", "setstaticfriction(void*,single)", "getdynamicfriction(void*)", "setdynamicfriction(void*,single)", "getforces(void*)", "setforces(void*,single,single,single)", "getmomentum(void*)", "setmomentum(void*,single,single,single)", "getrestitution(void*)", "setrestitution(void*,single)", "getgravityaffected(void*)", "setgravityaffected(void*,bool)", "getcollisionaffected(void*)", "setcollisionaffected(void*,bool)", "getgravityactive(void*)"}},
        {"Sphere", {"getaddress(uint)", "getradius(void*)", "setradius(void*,single)", "getcollided(void*)"}},
        {"Sound", {"getaddress(uint)", "getsoundid(void*)", "setsoundid(void*,string)", "getsoundplaytag(void*)", "setsoundplaytag(void*,uint)", "getis3dsound(void*)", "setis3dsound(void*,bool)", "getistriggerable(void*)", "setistriggerable(void*,bool)", "gettrigger(void*)", "settrigger(void*,bool)"}},
        {"Text", {"getaddress(uint)", "getfont(void*)", "setfont(void*,string)", "gettext(void*)", "settext(void*,string)", "getcolor(void*)", "setcolor(void*,single,single,single)"}},
        {"Child", {"getaddress(uint)", "getparentid(uint)"}},
        {"Parent", {"getaddress(uint)", "getchildidofname(void*,string)"}},
        {"Elevator", {"getaddress(uint)", "getstarttime(uint)", "getstoptime(uint)", "getunitunder(uint)", "setstarttime(uint,single)", "setstoptime(uint,single)", "setunitunder(uint,bool)"}},
        {"Camera", {"getaddress(uint)", "getactive(void*)", "setactive(void*,bool)", "getpos(void*)", "setpos(void*,single,single,single)"}},
        {"Pushable", {"getaddress(uint)", "getstate(void*)", "setstate(void*,int)"}},
        {"PlayerController", {"getaddress(uint)", "GetFPSMode(uint)", "SetFPSMode(uint,bool)", "GetGrowStatus(uint)", "SetGrowStatus(uint,bool)", "GetShrinkStatus(uint)", "SetShrinkStatus(uint,bool)", "GetFreezeStatus(uint)", "SetFreezeStatus(uint,bool)", "GetCheckpointID(uint)", "SetCheckpointID(uint,int)"}},
        {"AbilityCollectible", {"getaddress(uint)", "GetGrowStatus(void*)", "GetShrinkStatus(void*)", "GetFreezeStatus(void*)", "SetGrowStatus(void*,bool)", "SetShrinkStatus(void*,bool)", "SetFreezeStatus(void*,bool)"}},
        {"DialogueCollider", {"getaddress(uint)", "getdialoguename(void*)", "setdialoguename(void*,string)"}},
        {"DialogueText", {"getaddress(uint)", "getdialoguename(void*)", "setdialoguename(void*,string)", "getelapsedtime(void*)", "setelapsedtime(void*,single)", "getstate(void*)", "setstate(void*,uint)", "getinitialscale(void*)", "setinitialscale(void*,single,single,single)", "getindex(void*)", "setindex(void*,uint)"}},
        {"ParticleEmitter", {"getaddress(uint)", "GetEmitterLifetime(void*)", "SetEmitterLifetime(void*,single)", "GetParticleTexture(void*)", "SetParticleTexture(void*,string)", "GetEmissionRate(void*)", "SetEmissionRate(void*,int)"}},
        {"Freezable", {"getaddress(uint)", "getfrozen(void*)", "setfrozen(void*,bool)"}},
    };

    // Builds full names such as "CSScript.Input::IsKeyPress(int)" from the list and compares them
    // as vectors, so a call in the wrong place fails just as a missing one does. Whoever registers
    // a new call has to add it at the same position in the list and raise the count of 216.
    TEST(InternalCalls, TheRegisteredNamesAreExactlyTheCallsScriptsMayMakeInOrder)
    {
        std::vector<std::string> expected;
        for (const managed_class& managed : expected_calls)
            for (const char* entry : managed.entries) expected.push_back(std::string("CSScript.") + managed.name + "::" + entry);

        std::vector<std::string> registered;
        // A set keeps one copy of each address, so if two names shared a function its size would
        // fall below the number of registered calls. That would catch an entry pasted with a new
        // name but the old function.
        std::set<const void*> functions;
        for (const mono::internal_call& call : mono::InternalCalls())
        {
            registered.push_back(call.managed_name);
            EXPECT_NE(call.function, nullptr) << call.managed_name;
            functions.insert(call.function);
        }
        // The count is checked apart from the comparison, so that removing a call from both the
        // list and the registration does not pass unnoticed.
        EXPECT_EQ(expected.size(), 216u);
        EXPECT_EQ(registered, expected);
        EXPECT_EQ(functions.size(), mono::internal_call_count) << "every call has a function of its own";
    }

    // Every method declared as an internal call in an assembly, by the name it is looked up by.
    std::map<std::string, MonoMethod*> DeclaredInternalCalls(MonoImage* image)
    {
        std::map<std::string, MonoMethod*> declared;
        const int types = mono_image_get_table_rows(image, MONO_TABLE_TYPEDEF);
        // Metadata rows are numbered from 1, and a type's token is the table's tag combined with
        // its row number. Starting at 0 would ask for the nil token, and stopping before the row
        // count would miss the last type.
        for (int row = 1; row <= types; ++row)
        {
            MonoClass* klass = mono_class_get(image, MONO_TOKEN_TYPE_DEF | static_cast<u32>(row));
            if (!klass) continue;
            // Mono keeps its place in the class's method list through this pointer. It has to be
            // null at the start of each class, and the loop ends when the call returns null.
            void* iterator = nullptr;
            while (MonoMethod* method = mono_class_get_methods(klass, &iterator))
            {
                u32 implementation = 0;
                // The return value holds the ordinary method attributes and is ignored here; the
                // internal call mark is among the implementation flags, which come back through
                // the second argument.
                mono_method_get_flags(method, &implementation);
                if (!(implementation & MONO_METHOD_IMPL_ATTR_INTERNAL_CALL)) continue;
                // Passing false leaves namespaces out of the parameter types. The text is
                // allocated by Mono for the caller, so it is copied into the full name before
                // mono_free releases it.
                char* parameters = mono_signature_get_desc(mono_method_signature(method), false);
                // Puts together the same spelling the table uses: "CSScript" + "." + "Input" +
                // "::" + "IsKeyPress" + "(" + "int" + ")". A difference in any part, such as uint
                // for int, makes a name that the lookup in the test below does not find.
                const std::string full = std::string(mono_class_get_namespace(klass)) + "." + mono_class_get_name(klass) + "::" + mono_method_get_name(method) + "(" + parameters + ")";
                mono_free(parameters);
                declared.emplace(full, method);
            }
        }
        return declared;
    }

    // Compares the library and the table in both directions. The first loop finds declarations
    // that would fail when a script calls them, and also checks that Mono resolves each to the
    // very function in the table; the second finds registered calls that the library does not
    // declare.
    TEST(InternalCalls, EveryDeclarationInTheScriptLibraryResolvesToItsRegisteredFunction)
    {
        // The root domain exists only once a Mono runtime has been initialised, so this has to
        // come before mono_get_root_domain is asked for it.
        Runtime();
        MonoAssembly* library = mono_domain_assembly_open(mono_get_root_domain(), "Dependencies/Scriptlib.dll");
        ASSERT_NE(library, nullptr) << "the build puts the script library beside the tests";
        const std::map<std::string, MonoMethod*> declared = DeclaredInternalCalls(mono_assembly_get_image(library));

        std::map<std::string, const void*> registered;
        for (const mono::internal_call& call : mono::InternalCalls()) registered.emplace(call.managed_name, call.function);

        for (const auto& [managed_name, method] : declared)
        {
            const auto found = registered.find(managed_name);
            // This has to be an assertion that ends the test, because the next line reads through
            // the iterator and must not do so when it is the end.
            ASSERT_NE(found, registered.end()) << managed_name << " is declared but not registered";
            EXPECT_EQ(mono_lookup_internal_call(method), found->second) << managed_name;
        }
        for (const auto& [managed_name, function] : registered)
            EXPECT_TRUE(declared.contains(managed_name)) << managed_name << " is registered but no script can call it";
    }

    // A script that calls the engine from the main thread, from a thread of its own, a pool item
    // or a timer (MainThreadCallScripts), on a world with a tagged sound and a named unit.
    class main_thread_calls : public scripted_world
    {
    protected:
        // Sets up the state that the calls under test would change, then gives the unit's index to
        // the managed side. The checks here are EXPECTs because a constructor cannot use gtest's
        // fatal assertions, which return from the function; a missing class therefore goes on as a
        // null method, which Invoke reports.
        main_thread_calls()
        {
            sounds = world.system_manager.RegisterSystem<sound_system>(world, world.component_manager);
            sounds->StartAudio(std::make_unique<audio::silent_backend>(audio::silent_backend::clock_kind::manual), {bank.path});
            EXPECT_TRUE(sounds->PlaySoundEvent(audio_test::EventPath("Loop"), true));
            // The tag is written straight into the record that PlaySoundEvent has just added,
            // hence back(). It has to follow the play, as there is no record to mark before it.
            sounds->records.back().tagged = true;
            sounds->records.back().tag = "Music";
            unit = Create<name, transform, player_controller>();
            Get<name>(unit).Name = "Jump Unit";
            MonoClass* klass = runtime->FindClass("MainThreadCallScripts");
            EXPECT_NE(klass, nullptr);
            // Mono takes a value type argument as a pointer to the value, so the array holds the
            // address of the index. Strings are passed differently, as the object pointer itself;
            // see Caught.
            void* arguments[] = {&unit};
            Invoke(klass ? mono_class_get_method_from_name(klass, "Prepare", 1) : nullptr, arguments);
        }
        // The destructor's body runs before the members are destroyed, so the sound system is shut
        // down while the bank it was started with still exists.
        ~main_thread_calls() override { sounds->OnTerminate(); }

        // The constructor plays a single event, so the first record is the tagged one. The result
        // is a reference into the records, and tests keep it for the length of their loop; playing
        // further events in between could move the record it refers to.
        sound_system::playing_event& Music() { return sounds->records.front(); }

        // Puts back what a call that went through changed.
        void Restore()
        {
            Music().start_requested = false;
            Music().stop_requested = false;
            Get<name>(unit).Name = "Jump Unit";
            Get<transform>(unit).Position = {};
        }

        // Runs a static managed method, which is why no object is passed. A null method or a
        // thrown exception fails the test and yields null, so callers have to be ready for a null
        // result. Giving Mono a place for the exception makes it return here, and the description
        // is only built when the check fails.
        MonoObject* Invoke(MonoMethod* method, void** arguments)
        {
            EXPECT_NE(method, nullptr);
            if (!method) return nullptr;
            MonoObject* thrown = nullptr;
            MonoObject* result = mono_runtime_invoke(method, nullptr, arguments, &thrown);
            EXPECT_EQ(thrown, nullptr) << mono::DescribeException(thrown);
            return thrown ? nullptr : result;
        }

        // Finds a helper by name and parameter count. It returns null when the class or method
        // does not exist and leaves the failure to Invoke, so callers can pass the result on
        // unchecked.
        MonoMethod* Method(const char* method_name, int parameters)
        {
            MonoClass* klass = runtime->FindClass("MainThreadCallScripts");
            return klass ? mono_class_get_method_from_name(klass, method_name, parameters) : nullptr;
        }

        // "returned", or the type and message of what the call threw, where `where` says.
        std::string Caught(const std::string& where, const std::string& call)
        {
            void* arguments[] = {mono::ToManaged(where), mono::ToManaged(call)};
            return mono::FromManaged(reinterpret_cast<MonoString*>(Invoke(Method("Caught", 2), arguments)));
        }

        // Whether the thread that made the call without catching ended.
        bool Uncaught(const std::string& call)
        {
            void* arguments[] = {mono::ToManaged(call)};
            // The managed method returns a bool, which Mono hands back boxed, so it is unboxed
            // before use. If the invocation failed there is no box, and the answer is false.
            MonoObject* ended = Invoke(Method("Uncaught", 1), arguments);
            return ended && *static_cast<bool*>(mono_object_unbox(ended));
        }

        // Member initialisers run before the constructor's body, so the bank and its path are
        // ready when StartAudio needs them. The tone loops, so that the event does not end by
        // itself.
        audio_test::tone_bank bank{{{.name = "Loop", .loop = true}}};
        sound_system* sounds = nullptr;
        u32 unit = entity::invalid_index;
    };

    // One call to try from several places, with the rule it follows and, where the engine's state
    // shows it, a way to see whether it went through.
    struct call_case
    {
        const char* call; // as a script spells it
        bool main_thread_only;
        // Whether the call did what it does; none for the lookups, whose script checks the answer.
        std::function<bool()> took_effect;
    };

    // The predicates capture the objects behind these parameters by reference, so the record, name
    // and transform must stay where they are while the cases are in use. Each predicate reads the
    // state as it is when asked, which is why Restore has to run before each attempt.
    std::vector<call_case> CallCases(sound_system::playing_event& music, name& label, transform& place)
    {
        return {
            {"Application.TriggerTaggedSound", true, [&] { return music.start_requested; }},
            {"Application.StopTaggedSound", true, [&] { return music.stop_requested; }},
            {"Name.setname", true, [&] { return label.Name == "renamed"; }},
            {"Transform.setposition", true, [&] { return place.Position == Vector3f{1, 2, 3}; }},
            {"Name.getaddress", true, {}},
            {"Player.GetJumpUnitID", true, {}},
            {"Debug.Log", false, {}},
            {"Application.NotifyDone", false, {}},
        };
    }

    // The message expected in the exception, for example "Name.setname can only be called from the
    // main thread". The call is spelled as in CallCases, without the "CSScript." prefix or the
    // parameters.
    std::string Refusal(const std::string& call)
    {
        return call + " can only be called from the main thread";
    }

    // Counts lines, not occurrences: a line that holds the text twice adds one. The comparison
    // gives true or false, which is added as 1 or 0.
    std::size_t LinesWith(const std::string& text, const std::string& part)
    {
        std::size_t count = 0;
        std::istringstream lines(text);
        for (std::string line; std::getline(lines, line);) count += line.find(part) != std::string::npos;
        return count;
    }

    // Tries eight calls from three places, 24 attempts in all. A refused call has to do two
    // things, throw the exact message and leave the state untouched, since a check made after the
    // engine was called would still produce the right message.
    TEST_F(main_thread_calls, OffTheMainThreadACallThrowsNamingItselfAndLeavesTheEngineAlone)
    {
        serial_test::log_capture log;
        for (const call_case& row : CallCases(Music(), Get<name>(unit), Get<transform>(unit)))
        {
            for (const char* where : {"thread", "pool item", "timer"})
            {
                SCOPED_TRACE(std::string(row.call) + " on a " + where);
                // Without this, a call that slipped through on the thread would leave its flag set
                // and make the pool item and the timer look guilty too.
                Restore();
                const std::string outcome = Caught(where, row.call);
                if (row.main_thread_only)
                {
                    EXPECT_EQ(outcome, "System.InvalidOperationException: " + Refusal(row.call));
                    // The lookups have an empty predicate, and calling an empty std::function
                    // throws, so it is tested first.
                    if (row.took_effect) EXPECT_FALSE(row.took_effect()) << "the engine was called";
                }
                else
                {
                    EXPECT_EQ(outcome, "returned") << "callable from any thread";
                }
            }
        }
        // Debug.Log is tried once from each of the three places, which gives three lines;
        // Application.NotifyDone is tried as often, which gives the three reports counted next.
        EXPECT_EQ(LinesWith(log.Text(), "[Script] logged off the engine's thread"), 3u);
        EXPECT_EQ(Counters().second, 3u) << "every report counted";
        EXPECT_EQ(LinesWith(log.Text(), "can only be called"), 0u) << "a caught exception is the script's own business";
    }

    // The counterpart to the test above: it shows that the same cases do change the state when
    // allowed, so the untouched state seen there is not just a predicate that can never become
    // true.
    TEST_F(main_thread_calls, OnTheMainThreadTheSameCallsWorkAsBefore)
    {
        for (const call_case& row : CallCases(Music(), Get<name>(unit), Get<transform>(unit)))
        {
            SCOPED_TRACE(row.call);
            Restore();
            EXPECT_EQ(Caught("engine", row.call), "returned");
            if (row.took_effect) EXPECT_TRUE(row.took_effect());
        }
    }

    // Uncaught, the refusal ends the thread that made the call with one logged line, as any
    // exception does, and the scripts of the next frame run as ever.
    TEST_F(main_thread_calls, AnUncaughtRefusalEndsItsThreadWithOneLoggedLineAndTheGameGoesOn)
    {
        const u32 scripted = Scripted({"FullScript"});
        scripts->OnSceneLoadEnd();
        for (const call_case& row : CallCases(Music(), Get<name>(unit), Get<transform>(unit)))
        {
            // Calls allowed on any thread raise no refusal, so there would be no uncaught
            // exception to look for.
            if (!row.main_thread_only) continue;
            SCOPED_TRACE(row.call);
            // Starts each row with a fresh limiter, so that failures logged for earlier calls do
            // not count against the one line expected here.
            mono::ScriptFailureLimiter() = mono::rate_limiter{};
            Restore();
            serial_test::log_capture log;
            EXPECT_TRUE(Uncaught(row.call)) << "the thread ended";
            EXPECT_EQ(LinesWith(log.Text(), "Script thread threw System.InvalidOperationException: " + Refusal(row.call)), 1u) << log.Text();
            // The line above counts the full message and this one the bare phrase. Both being 1
            // means that the refusal was logged once and not repeated in some other form.
            EXPECT_EQ(LinesWith(log.Text(), "can only be called"), 1u) << log.Text();
            if (row.took_effect) EXPECT_FALSE(row.took_effect());

            // Runs one frame by hand. The name is emptied first because the trace compared below
            // has to hold this frame's two calls alone, though the loop runs a frame for each
            // refused call.
            Get<name>(scripted).Name.clear();
            scripts->OnPreUpdate();
            scripts->OnPostUpdate();
            EXPECT_EQ(Trace(scripted), "PreUpdate;Update;");
            // One scripted entity gives one call issued and one reported. The same pair is
            // expected in each round, so the counts must not add up from frame to frame.
            EXPECT_EQ(Counters(), std::make_pair(1u, 1u));
        }
    }
}
