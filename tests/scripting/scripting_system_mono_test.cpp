/*
 * Runs the scripting system on a live C# runtime and follows script bindings from scene load
 * through update passes, collisions and checkpoint resets to the deletion of their entity. The
 * usual path is to create entities with script names, call OnSceneLoadEnd to bind and start them,
 * then run a pass. The test scripts write what was called into their entity's name component,
 * which Trace reads back. Counters gives the calls issued and the calls reported back in the last
 * pass, which a pass waits on before it returns.
 */
#include "mono_fixture.h"

#include "scripting/engine_calls.h"
#include "serialization/log_capture.h"

namespace
{
    using namespace scripting_test;
    using corvane::mono::script_binding;

    // Adds nothing to scripted_world; it gives these tests a suite name of their own.
    class scripting_system_test : public scripted_world
    {
    };

    struct binding_case
    {
        const char* class_name;
        bool has_class;
        // The test's array of method pointers is compared with this one index by index, so both
        // must keep the same order.
        bool has_instance;
        // Start, PreUpdate, Update, Destroy, OnCollisionEnter, OnCollisionStay, OnCollisionExit, Reset
        std::array<bool, 8> methods;
    };

    // An empty {} leaves all eight flags false. NullInstanceScript separates the two lookups: its
    // class is found, yet no instance comes of it, so no method may be bound either.
    constexpr binding_case binding_cases[] = {
        {"FullScript", true, true, {true, true, true, true, true, true, true, true}},
        {"UpdateOnlyScript", true, true, {false, false, true, false, false, false, false, false}},
        {"NoMethodsScript", true, true, {}},
        {"NullInstanceScript", true, false, {}},
        {"NoSuchScript", false, false, {}},
    };

    TEST_F(scripting_system_test, BindingFindsExactlyTheMethodsAClassDeclares)
    {
        for (const binding_case& expected : binding_cases)
        {
            script_binding binding;
            binding.ClassName = expected.class_name;
            binding.Bind(*runtime);
            EXPECT_EQ(binding.Class != nullptr, expected.has_class) << expected.class_name;
            EXPECT_EQ(binding.Instance != nullptr, expected.has_instance) << expected.class_name;
            EXPECT_EQ(binding.Handle != 0, expected.has_instance) << expected.class_name << ": a handle only for an instance";
            const MonoMethod* methods[] = {binding.Start, binding.PreUpdate, binding.Update, binding.Destroy,
                                           binding.OnCollisionEnter, binding.OnCollisionStay, binding.OnCollisionExit, binding.Reset};
            // A failure prints only the index, counted from zero in the order above: method 2 is
            // Update, method 7 is Reset.
            for (std::size_t i = 0; i < std::size(methods); ++i)
                EXPECT_EQ(methods[i] != nullptr, expected.methods[i]) << expected.class_name << " method " << i;
            // Done inside the loop because each binding holds its own handle, which must be given
            // back while the runtime is still up.
            binding.Release(*runtime);
            EXPECT_EQ(binding.Handle, 0u);
            EXPECT_EQ(binding.ClassName, expected.class_name) << "a released binding can be bound again";
        }
    }

    TEST_F(scripting_system_test, SceneLoadBindsEveryNameInOrderAndStartsEachAsItIsBound)
    {
        // The two names that cannot run stand between two that can, so a load that stopped at the
        // first failure would lose the second Start.
        const u32 first = Scripted({"FullScript", "NoSuchScript", "NullInstanceScript", "FullScript"});
        const u32 second = Scripted({"UpdateOnlyScript"});

        scripts->OnSceneLoadEnd();

        ASSERT_NE(scripts->FindScripts(first), nullptr);
        ASSERT_EQ(scripts->FindScripts(first)->size(), 4u) << "a missing class still gets its entry";
        EXPECT_EQ((*scripts->FindScripts(first))[1].Class, nullptr);
        // Each FullScript entry adds one Start with the entity's number; the two entries between
        // them add nothing.
        EXPECT_EQ(Trace(first), "Start(" + std::to_string(first) + ");Start(" + std::to_string(first) + ");");
        ASSERT_NE(scripts->FindScripts(second), nullptr);
        // UpdateOnlyScript has no Start, so the list found above is the only sign that this entity
        // was bound.
        EXPECT_EQ(Trace(second), "");

        scripts->OnSceneLoadEnd();
        EXPECT_EQ(Trace(first), "Start(" + std::to_string(first) + ");Start(" + std::to_string(first) + ");") << "bound entities are not started twice";
    }

    TEST_F(scripting_system_test, ScriptClassesDecideWhetherEntitiesShareOneInstance)
    {
        const u32 a = Scripted({"SharedScript"});
        const u32 b = Scripted({"SharedScript"});
        scripts->OnSceneLoadEnd();

        // Binding asks the class for its instance, and this class hands the same one to both
        // entities. The handles still differ, so releasing one entity's binding leaves the other's
        // handle in place.
        EXPECT_EQ((*scripts->FindScripts(a))[0].Instance, (*scripts->FindScripts(b))[0].Instance);
        EXPECT_NE((*scripts->FindScripts(a))[0].Handle, (*scripts->FindScripts(b))[0].Handle) << "one handle per entity and name";
        EXPECT_EQ(Trace(a) + Trace(b), "Shared;Shared;") << "Start is called per entity all the same";
    }

    TEST_F(scripting_system_test, PassesCallEachBoundMethodOnceAndCountEveryCall)
    {
        const u32 full = Scripted({"FullScript", "UpdateOnlyScript", "NoMethodsScript", "NoSuchScript"});
        const u32 twice = Scripted({"FullScript", "FullScript"});
        scripts->OnSceneLoadEnd();
        // Scene load has already written Start entries here; clearing them leaves just the passes'
        // own calls in the traces.
        Get<name>(full).Name.clear();
        Get<name>(twice).Name.clear();

        scripts->OnPreUpdate();
        // One call for the FullScript on the first entity and two for the second entity. The other
        // three names have no PreUpdate and must not be counted, or the pass would wait for
        // reports that cannot come.
        EXPECT_EQ(Counters(), std::make_pair(3u, 3u));
        EXPECT_EQ(Trace(full), "PreUpdate;");
        EXPECT_EQ(Trace(twice), "PreUpdate;PreUpdate;");

        scripts->OnPostUpdate();
        // UpdateOnlyScript now joins in, so 1 + 1 + 2 = 4. It writes no trace, which makes the
        // counter the only evidence of its call.
        EXPECT_EQ(Counters(), std::make_pair(4u, 4u)) << "counters start from zero in every pass";
        EXPECT_EQ(Trace(full), "PreUpdate;Update;");
        EXPECT_EQ(Trace(twice), "PreUpdate;PreUpdate;Update;Update;");
    }

    TEST_F(scripting_system_test, AnEmptySceneEndsEachPassAtOnce)
    {
        scripts->OnSceneLoadEnd();
        {
            std::scoped_lock lock(world.script_calls_mutex);
            // A leftover value from an earlier pass: the pass must set it back to zero even with
            // nothing to call, or it would wait for seven reports.
            world.script_calls_issued = 7;
        }
        scripts->OnPreUpdate();
        EXPECT_EQ(Counters(), std::make_pair(0u, 0u));
    }

    TEST_F(scripting_system_test, ThrowingScriptsAreLoggedAndCountAsReported)
    {
        const u32 thrower = Scripted({"ThrowingScript", "FullScript"});
        // Opened before the scene load, so that the exception from Start is captured as well.
        serial_test::log_capture log;
        scripts->OnSceneLoadEnd();
        Get<name>(thrower).Name.clear();

        scripts->OnPreUpdate();

        // Two calls, one of which threw. The throwing one must count as reported too, or the pass
        // would wait until its time-out.
        EXPECT_EQ(Counters(), std::make_pair(2u, 2u));
        EXPECT_EQ(Trace(thrower), "PreUpdate;") << "the next script still runs";
        EXPECT_NE(log.Text().find("thrown from Start"), std::string::npos) << log.Text();
        EXPECT_NE(log.Text().find("thrown from PreUpdate"), std::string::npos) << log.Text();
        EXPECT_NE(log.Text().find("ThrowingScript:PreUpdate"), std::string::npos) << log.Text();
        EXPECT_EQ(log.Text().find("reported"), std::string::npos) << "no wait ran out: " << log.Text();
    }

    TEST_F(scripting_system_test, RepeatedFailuresAreLoggedOnlyUpToTheLimit)
    {
        Scripted({"ThrowingScript"});
        scripts->OnSceneLoadEnd();
        // Opened after the load, so Start's exception stays out of the count and the text holds
        // messages from the 50 passes alone.
        serial_test::log_capture log;
        for (int frame = 0; frame < 50; ++frame) scripts->OnPreUpdate();

        std::size_t lines = 0;
        // Counts occurrences of the message, resuming one character past the previous match.
        for (std::size_t at = log.Text().find("thrown from PreUpdate"); at != std::string::npos; at = log.Text().find("thrown from PreUpdate", at + 1))
            ++lines;
        EXPECT_GE(lines, 1u);
        EXPECT_LE(lines, std::size_t{mono::rate_limiter::messages_per_window});
    }

    struct report_case
    {
        const char* script;
        u32 issued;
        u32 reported;
        // Whether the pass gives up waiting, seen by its "reported 0 of 1" line in the log.
        bool times_out;
    };

    // Reports beyond the count never wedge the wait; a report that never comes ends it after
    // the time-out with a log line; one from another thread after the call returned is awaited.
    constexpr report_case report_cases[] = {
        {"DoubleReportScript", 1, 2, false},
        {"LateReportScript", 1, 1, false},
        {"SilentScript", 1, 0, true},
    };

    TEST_F(scripting_system_test, TheWaitEndsWhateverTheScriptsReport)
    {
        for (const report_case& expected : report_cases)
        {
            const u32 entity = Scripted({expected.script});
            scripts->OnSceneLoadEnd();
            serial_test::log_capture log;

            scripts->OnPreUpdate();

            // DoubleReportScript ends at 2 reports for 1 call, so the wait has to accept a count
            // at or above the issued one; waiting for equality could miss it.
            EXPECT_EQ(Counters(), std::make_pair(expected.issued, expected.reported)) << expected.script;
            EXPECT_EQ(log.Text().find("reported 0 of 1") != std::string::npos, expected.times_out) << expected.script << ": " << log.Text();
            // Removes the script before the next round, so that each pass issues exactly one call.
            Delete(entity);
        }
    }

    TEST_F(scripting_system_test, WhilePausedNoScriptRunsButSceneLoadsStillStart)
    {
        const u32 entity = Scripted({"FullScript"});
        world.SetPaused(true);
        {
            std::scoped_lock lock(world.script_calls_mutex);
            // A value no pass here would produce, so counters left alone can be told from counters
            // reset to zero.
            world.script_calls_issued = 5;
        }

        scripts->OnSceneLoadEnd();
        scripts->OnPreUpdate();
        scripts->OnPostUpdate();

        EXPECT_EQ(Trace(entity), "Start(" + std::to_string(entity) + ");");
        EXPECT_EQ(Counters(), std::make_pair(5u, 0u)) << "the counters are not touched";
        world.SetPaused(false);
        // Only one Update follows: the passes skipped during the pause are not made up for.
        scripts->OnPostUpdate();
        EXPECT_EQ(Trace(entity), "Start(" + std::to_string(entity) + ");Update;");
    }

    TEST_F(scripting_system_test, ADeletedEntitysScriptsNeverRunForTheEntityThatTakesItsIndex)
    {
        const u32 old_entity = Scripted({"FullScript"});
        scripts->OnSceneLoadEnd();
        Delete(old_entity);
        EXPECT_EQ(scripts->FindScripts(old_entity), nullptr) << "the list goes with its entity";

        const u32 new_entity = Scripted({"UpdateOnlyScript"});
        // The rest of the test means something only if the index is really reused, hence the
        // assertion.
        ASSERT_EQ(new_entity, old_entity) << "the freed record is handed out again";
        scripts->OnPreUpdate();
        // A surviving FullScript list would give one PreUpdate call here. The new entity's own
        // script has no PreUpdate, so the zero speaks for the old list alone.
        EXPECT_EQ(Counters(), std::make_pair(0u, 0u));
        EXPECT_EQ(Trace(new_entity), "");

        // It is bound at the next checkpoint reset (or scene load) like any later entity.
        scripts->ResetScripts();
        ASSERT_NE(scripts->FindScripts(new_entity), nullptr);
        EXPECT_EQ((*scripts->FindScripts(new_entity))[0].ClassName, "UpdateOnlyScript");
    }

    TEST_F(scripting_system_test, CheckpointResetResetsBoundScriptsAndStartsNewOnes)
    {
        const u32 bound = Scripted({"FullScript", "UpdateOnlyScript"});
        scripts->OnSceneLoadEnd();
        // Created after the scene load, so it has no list until the first reset binds it.
        const u32 later = Scripted({"FullScript"});
        Get<name>(bound).Name.clear();

        scripts->ResetScripts();
        scripts->ResetScripts();

        EXPECT_EQ(Trace(bound), "Reset;Reset;");
        // The first reset gives a newly bound script Start in place of Reset; the second finds it
        // bound and resets it.
        EXPECT_EQ(Trace(later), "Start(" + std::to_string(later) + ");Reset;");
    }

    TEST_F(scripting_system_test, CollisionCallsReachBoundMethodsOnlyAndMakeNoLists)
    {
        // Two FullScript entries make each collision call appear twice in the trace, while the
        // entry between them has no collision methods and is passed over.
        const u32 entity = Scripted({"FullScript", "UpdateOnlyScript", "FullScript"});
        const u32 unscripted = Create<name, transform>();
        scripts->OnSceneLoadEnd();
        Get<name>(entity).Name.clear();
        collision::script_calls& calls = scripts->CollisionCalls();

        calls.Call(entity, collision::script_call::enter, 42);
        calls.Call(entity, collision::script_call::stay, 42);
        calls.Call(entity, collision::script_call::exit, 43);
        calls.Call(unscripted, collision::script_call::enter, entity);
        // No step of this test creates an entity with this number; a call for it must simply find
        // no list.
        calls.Call(4999, collision::script_call::enter, entity);

        EXPECT_EQ(Trace(entity), "Enter(42);Enter(42);Stay(42);Stay(42);Exit(43);Exit(43);");
        EXPECT_EQ(scripts->FindScripts(unscripted), nullptr);
        EXPECT_EQ(scripts->ScriptedEntityCount(), 1u);
        EXPECT_EQ(Counters(), std::make_pair(0u, 0u)) << "collision calls are not counted";
    }

    TEST_F(scripting_system_test, SceneLoadBeginDropsEveryList)
    {
        Scripted({"FullScript"});
        Scripted({"SharedScript"});
        scripts->OnSceneLoadEnd();
        ASSERT_EQ(scripts->ScriptedEntityCount(), 2u);

        // The entities themselves remain; only their bindings go. Since OnSceneLoadEnd does not
        // start bound entities again, a list kept past this point could stop a script from being
        // started in the next scene.
        scripts->OnSceneLoadBegin();

        EXPECT_EQ(scripts->ScriptedEntityCount(), 0u);
    }

    TEST_F(scripting_system_test, PrefabsAreNeverBound)
    {
        const u32 template_entity = Create<name, transform, entityscript, ::prefab>();
        // The name is that of a class that does bind, so a missing list cannot be put down to a
        // failed class lookup.
        Get<entityscript>(template_entity).ScriptIDs.push_back({"FullScript"});

        scripts->OnSceneLoadEnd();

        EXPECT_EQ(scripts->FindScripts(template_entity), nullptr);
    }

    TEST_F(scripting_system_test, CallsMarshalEveryKindOfValueBothWays)
    {
        // Has a pushable but no script, and is created first, so the probe's list of pushables
        // must name two entities with this one in front.
        const u32 other = Create<name, pushable>();
        const u32 probe = Create<name, transform, entityscript, collidable, freezable, pushable, rigidbody, parent>();
        Get<transform>(probe).Position = {1.5f, -2.0f, 3.25f};
        Get<collidable>(probe).CollisionLayer = 7;
        Get<rigidbody>(probe).Velocity = {3, 4, 0};
        Get<entityscript>(probe).ScriptIDs.push_back({"MarshalProbe"});

        // No pass is run: the probe reads and writes the components during the scene load itself.
        scripts->OnSceneLoadEnd();

        const std::string expected_pushables = std::to_string(other) + "," + std::to_string(probe);
        // The leading fields are the position and layer set above, then come the two pushables
        // after their count. The 25 matches the velocity's squared length, 3*3 + 4*4 + 0*0.
        EXPECT_EQ(Trace(probe), "1.5,-2,3.25|7|True|False|2:" + expected_pushables + "|25|-1");
        // Differs from the starting position by 1, 2 and 3 on the three axes, so swapped or
        // dropped components would show.
        EXPECT_EQ(Get<transform>(probe).Position, (Vector3f{2.5f, 0.0f, 6.25f}));
        // 261 is 256 + 5, so 5 is left of it, which also differs from the 7 set at the start.
        EXPECT_EQ(Get<collidable>(probe).CollisionLayer, 5) << "261 arrives as its low 8 bits";
        EXPECT_TRUE(Get<collidable>(probe).CollidableLayers.GetBit(5));
        EXPECT_TRUE(Get<freezable>(probe).Frozen);
    }
}
