/*
 * Runs the levels' C# scripts in the real Mono runtime and checks what they write into the
 * components. Two tests load scenes through the scene manager; the others build their entities by
 * hand, attach scripts by name and then call OnSceneLoadEnd before the first pass, reset or
 * collision call. From there the test plays the engine's part: it runs the update passes, hands
 * over collision calls, resets the scripts and sets values such as the dialogue box's State
 * itself. Results are read back from the same components, so the order of these calls is what each
 * test is about.
 */
#include "mono_fixture.h"

#include "components/core.h"
#include "components/dialogue.h"

#include <mono/metadata/appdomain.h>
#include <mono/metadata/assembly.h>
#include <mono/metadata/class.h>

namespace
{
    using namespace scripting_test;

    class game_scripts_test : public scripted_world
    {
    protected:
        // Gives the unit every component that a checkpoint's reset is checked on: position,
        // velocity, moment and the checkpoint it holds. The crates in these tests have only a name
        // and a transform, which is how they differ from a unit.
        u32 Unit(const char* label, Vector3f position)
        {
            const u32 unit = Create<name, transform, rigidbody, rigidforce, player_controller>();
            Get<name>(unit).Name = label;
            Get<transform>(unit).Position = position;
            return unit;
        }

        // The entity must have been created with an entityscript component, and the script has to
        // be added before OnSceneLoadEnd. The index is handed back so that the call can wrap
        // Create.
        u32 WithScript(u32 entity, const char* script)
        {
            Get<entityscript>(entity).ScriptIDs.push_back({script});
            return entity;
        }

        // The dialogue box, showing `showing` in `state` (0 free, 2 talking).
        u32 DialogueBox(const char* showing, i32 state)
        {
            const u32 box = Create<name, dialogue_text>();
            Get<name>(box).Name = "Dialogue Text";
            Get<dialogue_text>(box).DialogueName = showing;
            Get<dialogue_text>(box).State = state;
            return box;
        }

        u32 DialogueTrigger(const char* dialogue)
        {
            const u32 zone = WithScript(Create<name, transform, entityscript, dialogue_collider>(), "DialogueTrigger");
            Get<dialogue_collider>(zone).DialogueName = dialogue;
            return zone;
        }
    };

    TEST_F(game_scripts_test, EveryScriptTheScenesNameIsInTheScriptLibrary)
    {
        // The path is relative, so the test depends on being run from the folder that holds
        // Dependencies. A library that cannot be opened gives null and ends the test at the next
        // line.
        MonoAssembly* library = mono_domain_assembly_open(mono_get_root_domain(), "Dependencies/Scriptlib.dll");
        ASSERT_NE(library, nullptr);
        MonoImage* image = mono_assembly_get_image(library);

        std::size_t named = 0;
        // A copy of the list, so that the loop does not depend on what ChangeScene does to the
        // manager while the entries are being walked.
        const std::vector<scene::instance> scenes = world.scene_manager.scenes;
        ASSERT_FALSE(scenes.empty());
        for (const scene::instance& listed : scenes)
        {
            world.scene_manager.ChangeScene(listed.name);
            for (const auto& archetype : world.archetype_manager.Archetypes())
            {
                const vm::instance& pool = archetype->Pool(0);
                for (u32 row = 0; row < pool.RowCount(); ++row)
                {
                    const entityscript* scripts_of = pool.FindComponent<entityscript>(row);
                    if (!scripts_of) continue;
                    for (const entityscript::ScriptID& script : scripts_of->ScriptIDs)
                    {
                        // The lookup is by namespace and class name and gives null for a class the
                        // library does not have, so a misspelt or removed script is reported with
                        // its scene and the loop goes on to the next one.
                        EXPECT_NE(mono_class_from_name(image, "CSScript", script.ID.c_str()), nullptr) << listed.name << " names " << script.ID;
                        ++named;
                    }
                }
            }
        }
        // Without a single script found, the loop above would have checked nothing and still
        // passed.
        EXPECT_GT(named, 0u);
    }

    TEST_F(game_scripts_test, TheFirstLevelRunsItsScriptsEveryFrame)
    {
        world.scene_manager.ChangeScene("LevelOne");
        u32 lift = entity::invalid_index;
        // The search does not stop at a match, so with several entities of this name the last one
        // found would be used.
        for (const auto& archetype : world.archetype_manager.Archetypes())
            for (u32 row = 0; row < archetype->Pool(0).RowCount(); ++row)
                if (const name* label = archetype->Pool(0).FindComponent<name>(row); label && label->Name == "Moving Platform")
                    lift = archetype->Pool(0).EntityAt(row).GlobalIndex;
        ASSERT_NE(lift, entity::invalid_index);
        ASSERT_NE(scripts->FindScripts(lift), nullptr);
        const Vector3f start = Get<transform>(lift).Position;

        for (int frame = 0; frame < 3; ++frame)
        {
            // A whole frame through the system manager, not a direct call to the script system as
            // in the tests below, so this also covers the scripts being hooked up to the frame.
            world.system_manager.Run();
            const auto [issued, reported] = Counters();
            EXPECT_GE(issued, 2u) << "the platform and the checkpoint";
            EXPECT_EQ(issued, reported);
        }
        EXPECT_GT(Get<transform>(lift).Position.z, start.z) << "the platform has set off";
    }

    // Four seconds out, eight waiting at the far end, four back and eight waiting at the start.
    TEST_F(game_scripts_test, MovingPlatformEasesToTheFarEndWaitsAtBothEndsAndResets)
    {
        const u32 lift = WithScript(Create<name, transform, entityscript>(), "MovingPlatform");
        Get<transform>(lift).Position = {1, 2, 3};
        scripts->OnSceneLoadEnd();
        // With two seconds a pass, the ride of 6 units in z, from 3 to 9, is seen at its middle
        // and at its ends.
        world.frame_clock.dt = 2.0f;

        // One cycle is 24 seconds, or twelve passes: z is 6 at 2 s, 9 from 4 s to 12 s, 6 at 14 s
        // and 3 from 16 s to 24 s. The thirteenth value, 6 at 26 s, shows that the cycle begins
        // again.
        const f32 expected_z[] = {6.0f, 9.0f, 9.0f, 9.0f, 9.0f, 9.0f, 6.0f, 3.0f, 3.0f, 3.0f, 3.0f, 3.0f, 6.0f};
        for (const f32 z : expected_z)
        {
            scripts->OnPreUpdate();
            scripts->OnPostUpdate();
            // The pair is the same in each round, so the counts must not add up from one round to
            // the next.
            EXPECT_EQ(Counters(), std::make_pair(1u, 1u)) << "each pass reports";
            EXPECT_NEAR(Get<transform>(lift).Position.z, z, 1e-4f);
            EXPECT_EQ(Get<transform>(lift).Position.x, 1.0f);
        }

        // One more pass takes the platform to 28 s, at the far end, so that the reset has a
        // distance to undo.
        scripts->OnPostUpdate();
        scripts->ResetScripts();
        EXPECT_EQ(Get<transform>(lift).Position, (Vector3f{1, 2, 3}));
    }

    TEST_F(game_scripts_test, CheckpointSavesEachUnitThatEntersAndBringsOnlyItBackOnReset)
    {
        const u32 jumper = Unit("Jump Unit", {-4, 1, 4});
        const u32 pusher = Unit("Push Unit", {4, 1, 4});
        const u32 crate = Create<name, transform>();
        const u32 save = WithScript(Create<name, transform, entityscript>(), "Checkpoint");
        // A second entity with the same script, which no unit enters. On a reset it must not claim
        // a unit that belongs to the first one.
        const u32 other_save = WithScript(Create<name, transform, entityscript>(), "Checkpoint");
        Get<transform>(save).Position = {0, 1, 10};
        Get<transform>(other_save).Position = {50, 1, 50};
        scripts->OnSceneLoadEnd();

        scripts->ResetScripts();
        EXPECT_EQ(Get<transform>(jumper).Position, (Vector3f{-4, 1, 4})) << "no checkpoint reached yet";

        // The crate goes first and has no player_controller, so the script has to cope with an
        // entity that cannot hold a checkpoint.
        scripts->CollisionCalls().Call(save, collision::script_call::enter, crate);
        scripts->CollisionCalls().Call(save, collision::script_call::enter, jumper);
        // What a unit keeps is the entity index of the checkpoint it entered.
        EXPECT_EQ(Get<player_controller>(jumper).CheckpointID, static_cast<i32>(save));
        EXPECT_NE(Get<player_controller>(pusher).CheckpointID, static_cast<i32>(save)) << "the unit that waited behind reached nothing";

        // Position, velocity and moment are all set away from their expected values, so that each
        // of them shows whether the reset wrote it. The jumper comes back 1 to the left of the
        // checkpoint and 1.5 above it: from {0, 1, 10} to {-1, 2.5, 10}.
        Get<transform>(jumper).Position = {30, 5, 30};
        Get<rigidbody>(jumper).Velocity = {1, 2, 3};
        Get<rigidforce>(jumper).Moment = {4, 5, 6};
        scripts->ResetScripts();
        EXPECT_EQ(Get<transform>(jumper).Position, (Vector3f{-1, 2.5f, 10}));
        EXPECT_EQ(Get<rigidbody>(jumper).Velocity, Vector3f{});
        EXPECT_EQ(Get<rigidforce>(jumper).Moment, Vector3f{});
        EXPECT_EQ(Get<transform>(pusher).Position, (Vector3f{4, 1, 4})) << "stays where it is";

        // Both at the same checkpoint come back side by side.
        scripts->CollisionCalls().Call(save, collision::script_call::enter, pusher);
        // Only the pusher is moved away. The jumper still stands on its own spot from the last
        // reset and must be left with it, while the pusher gets the one at x + 1.
        Get<transform>(pusher).Position = {30, 5, 30};
        scripts->ResetScripts();
        EXPECT_EQ(Get<transform>(jumper).Position, (Vector3f{-1, 2.5f, 10}));
        EXPECT_EQ(Get<transform>(pusher).Position, (Vector3f{1, 2.5f, 10}));
    }

    // A unit brought back to a spot where the other unit stands takes the other spot.
    TEST_F(game_scripts_test, CheckpointNeverPutsAUnitInsideTheOther)
    {
        struct case_
        {
            const char* what;
            Vector3f standing; // the unit that stays, holding another checkpoint
            Vector3f expected; // where the jumper comes back to
        };
        // The jumper's own spot is {-1, 2.5, 10}. A unit 0.6, 0.3 and 0.4 away from it along the
        // axes still blocks it, while one 1.1 away in x alone or 2.1 away in y alone does not. A
        // change to the script's limits has to stay between these values.
        const case_ cases[] = {
            {"on the jumper's spot", {-1, 2.5f, 10}, {1, 2.5f, 10}},
            {"half over it", {-1.6f, 2.2f, 10.4f}, {1, 2.5f, 10}},
            {"beside it", {-2.1f, 2.5f, 10}, {-1, 2.5f, 10}},
            {"a storey above", {-1, 4.6f, 10}, {-1, 2.5f, 10}},
        };
        const u32 jumper = Unit("Jump Unit", {-4, 1, 4});
        const u32 pusher = Unit("Push Unit", {4, 1, 4});
        const u32 save = WithScript(Create<name, transform, entityscript>(), "Checkpoint");
        Get<transform>(save).Position = {0, 1, 10};
        scripts->OnSceneLoadEnd();
        // One entry serves all four cases, since a reset does not use up the checkpoint a unit
        // holds.
        scripts->CollisionCalls().Call(save, collision::script_call::enter, jumper);
        for (const case_& c : cases)
        {
            Get<transform>(pusher).Position = c.standing;
            // The jumper is sent away each time, so that a result left over from the case before
            // cannot pass for a new one.
            Get<transform>(jumper).Position = {30, 5, 30};
            scripts->ResetScripts();
            EXPECT_EQ(Get<transform>(jumper).Position, c.expected) << c.what;
            EXPECT_EQ(Get<transform>(pusher).Position, c.standing) << c.what;
        }
    }

    TEST_F(game_scripts_test, DialogueTriggerStartsItsDialogueOnceWhenAUnitEnters)
    {
        const u32 jumper = Unit("Jump Unit", {0, 1, 0});
        Unit("Push Unit", {2, 1, 0});
        const u32 crate = Create<name, transform>();
        const u32 box = Create<name, dialogue_text>();
        Get<name>(box).Name = "Dialogue Text";
        Get<dialogue_text>(box).CurrentIndex = 4; // left over from an earlier dialogue
        const u32 zone = WithScript(Create<name, transform, entityscript, dialogue_collider>(), "DialogueTrigger");
        Get<dialogue_collider>(zone).DialogueName = "Level1-A";
        scripts->OnSceneLoadEnd();

        scripts->CollisionCalls().Call(zone, collision::script_call::enter, crate);
        EXPECT_EQ(Get<dialogue_text>(box).State, 0) << "a crate starts nothing";

        scripts->CollisionCalls().Call(zone, collision::script_call::enter, jumper);
        EXPECT_EQ(Get<dialogue_text>(box).DialogueName, "Level1-A");
        EXPECT_EQ(Get<dialogue_text>(box).CurrentIndex, 0u);
        EXPECT_EQ(Get<dialogue_text>(box).State, 1);

        // Stands in for the dialogue coming to its end. With the box free again, only the
        // trigger's own memory of having played can keep the second entry from starting it.
        Get<dialogue_text>(box).State = 0;
        scripts->CollisionCalls().Call(zone, collision::script_call::enter, jumper);
        EXPECT_EQ(Get<dialogue_text>(box).State, 0) << "it plays once";
    }

    // A unit that walks through a volume while an earlier dialogue talks is not passed over
    // either: the dialogue waits and plays once the box is free, wherever the unit is by then.
    // Two that wait play in the scene's order of their triggers, the order of the story,
    // whichever was met first.
    TEST_F(game_scripts_test, DialogueTriggersMetWhileTheBoxTalksPlayOnceItIsFreeInSceneOrder)
    {
        const u32 jumper = Unit("Jump Unit", {0, 1, 0});
        const u32 pusher = Unit("Push Unit", {2, 1, 0});
        const u32 box = DialogueBox("Level1-A", 2);
        // The order of creation is the scene order here, so this trigger comes before the next one
        // although it is entered after it.
        const u32 earlier = DialogueTrigger("Level1-D");
        const u32 later = DialogueTrigger("Level1-E");
        scripts->OnSceneLoadEnd();

        // Met in the opposite order, each left again at once.
        scripts->CollisionCalls().Call(later, collision::script_call::enter, pusher);
        scripts->CollisionCalls().Call(earlier, collision::script_call::enter, jumper);
        // No stay calls are made in this test, so the waiting triggers can only start from the
        // update pass. This one finds the box still talking.
        scripts->OnPostUpdate();
        EXPECT_EQ(Get<dialogue_text>(box).DialogueName, "Level1-A") << "the dialogue on screen is left to finish";

        Get<dialogue_text>(box).State = 0;
        // Both triggers are waiting when this pass runs, but only one may start: the first sets
        // State to 1, and the other has to see the box as taken within the same pass.
        scripts->OnPostUpdate();
        EXPECT_EQ(Get<dialogue_text>(box).DialogueName, "Level1-D") << "the earlier in the story plays first";
        EXPECT_EQ(Get<dialogue_text>(box).State, 1);

        // State is still 1 here, not 2, and a dialogue that has only been started must hold the
        // box as well.
        scripts->OnPostUpdate();
        EXPECT_EQ(Get<dialogue_text>(box).DialogueName, "Level1-D") << "and is not cut off";
        Get<dialogue_text>(box).State = 0;
        scripts->OnPostUpdate();
        EXPECT_EQ(Get<dialogue_text>(box).DialogueName, "Level1-E");
        EXPECT_EQ(Get<dialogue_text>(box).State, 1);

        Get<dialogue_text>(box).State = 0;
        scripts->OnPostUpdate();
        EXPECT_EQ(Get<dialogue_text>(box).State, 0) << "each plays once";
    }

    // A unit walking in while an earlier dialogue still talks is not passed over: the trigger
    // starts its own dialogue once the box is free, while the unit is still inside.
    TEST_F(game_scripts_test, DialogueTriggerWaitsForTheDialogueOnScreenWhileAUnitStaysInside)
    {
        const u32 jumper = Unit("Jump Unit", {0, 1, 0});
        Unit("Push Unit", {2, 1, 0});
        const u32 box = DialogueBox("Level3-A", 2);
        const u32 zone = DialogueTrigger("Level3-B");
        scripts->OnSceneLoadEnd();

        scripts->CollisionCalls().Call(zone, collision::script_call::enter, jumper);
        // Entering and staying both find State 2, so neither may touch the box, and the entry must
        // not count as having played.
        scripts->CollisionCalls().Call(zone, collision::script_call::stay, jumper);
        EXPECT_EQ(Get<dialogue_text>(box).DialogueName, "Level3-A") << "the dialogue on screen is left to finish";
        EXPECT_EQ(Get<dialogue_text>(box).State, 2);

        Get<dialogue_text>(box).State = 0;
        // No update pass runs in this test, so the stay call alone has to be enough to start the
        // waiting dialogue.
        scripts->CollisionCalls().Call(zone, collision::script_call::stay, jumper);
        EXPECT_EQ(Get<dialogue_text>(box).DialogueName, "Level3-B");
        EXPECT_EQ(Get<dialogue_text>(box).State, 1);
    }
}
