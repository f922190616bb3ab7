/*
 * Runs the game's level scripts on small hand-built scenes and checks what they do to the
 * components. A test creates its entities, lets OnSceneLoadEnd start the scripts, then drives them
 * with Frame for time, Enter for trigger contacts, and Aim, Click and Release for the player.
 * Frames may be seconds long, so a wait or a ride can be crossed in one step and compared with
 * worked-out positions. The second fixture adds a target straight ahead of the unit for the
 * ability cards. No physics or path system is run by these helpers, so movement seen here comes
 * from the scripts.
 */
#include "mono_fixture.h"

#include "components/core.h"

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <string>

namespace
{
    using namespace scripting_test;

    // Small scenes for the level scripts: the two units, and entities carrying one script
    // each, run through the scripting system as the engine runs it.
    class level_scripts_test : public scripted_world
    {
    protected:
        // Makes one of the two playable units. Its box reaches 1 below its position, so a unit at
        // height 1 has its feet at 0; the platform tests rely on this. The camera starts inactive,
        // so neither unit is under control until a test says so.
        u32 Unit(const char* label, Vector3f position)
        {
            const u32 unit = Create<name, transform, rigidbody, rigidforce, player_controller, camera, boundingbox>();
            Get<name>(unit).Name = label;
            Get<transform>(unit).Position = position;
            Get<camera>(unit).Active = false;
            Get<boundingbox>(unit) = Box({0.5f, 1, 0.5f});
            return unit;
        }

        // The names matter as much as the components, since the scripts reach the units through
        // calls such as GetJumpUnitID. Tests that need the units call this before OnSceneLoadEnd.
        void Units()
        {
            jumper = Unit("Jump Unit", {-4, 1, 4});
            pusher = Unit("Push Unit", {4, 1, 4});
        }

        // Creates an entity with one script and whatever further components that script works on,
        // given as template arguments. Those start with default values, so tests fill them in
        // before OnSceneLoadEnd.
        template <typename... T>
        u32 Scripted(const char* label, const char* script, Vector3f position)
        {
            const u32 entity = Create<name, transform, entityscript, T...>();
            Get<name>(entity).Name = label;
            Get<transform>(entity).Position = position;
            Get<entityscript>(entity).ScriptIDs.push_back({script});
            return entity;
        }

        // Takes half sizes and centres the box on the origin, so Box({3, 2, 0.5f}) is 6 wide, 4
        // high and 1 deep. The entity's position is not included.
        static boundingbox Box(Vector3f half)
        {
            boundingbox box;
            box.MinPoint = {-half.x, -half.y, -half.z};
            box.MaxPoint = {half.x, half.y, half.z};
            return box;
        }

        // An entity without a script, for things that other scripts find by name, such as wires
        // and screens.
        u32 Named(const char* label, Vector3f position, const char* model = "Quad")
        {
            const u32 entity = Create<name, transform, mesh>();
            Get<name>(entity).Name = label;
            Get<transform>(entity).Position = position;
            Get<mesh>(entity).Model = model;
            return entity;
        }

        // One frame of scripts with the given frame time; every call reports back.
        void Frame(f32 dt = 1.0f / 60.0f)
        {
            // The frame time has to be in place before the scripts are called, as they take their
            // step from it. Passing 8.0f makes eight seconds go by in a single update.
            world.frame_clock.dt = dt;
            scripts->OnPreUpdate();
            scripts->OnPostUpdate();
            const auto [issued, reported] = Counters();
            EXPECT_EQ(issued, reported) << "every PreUpdate and Update reports once";
        }

        // Delivers the enter call straight to the trigger's script. No collision is worked out, so
        // where the two entities stand makes no difference.
        void Enter(u32 trigger, u32 other) { scripts->CollisionCalls().Call(trigger, collision::script_call::enter, other); }

        // Gives the unit control and points its camera from `eye` along -z.
        void Aim(u32 unit, Vector3f eye)
        {
            // Sets both the eye point and the matching view matrix, looking at a point 1 ahead
            // along -z. It turns nothing off: when control passes from one unit to the other, the
            // test has to deactivate the other camera itself.
            camera& view = Get<camera>(unit);
            view.Active = true;
            view.Eye = eye;
            view.View = glm::lookAt(glm::vec3(eye.x, eye.y, eye.z), glm::vec3(eye.x, eye.y, eye.z - 1), glm::vec3(0, 1, 0));
            Get<player_controller>(unit).PlayerFPSStatus = true;
        }

        // Up in the previous state and down in the current one reads as a press that has just
        // happened. Frame does not move the mouse state on, so this remains a fresh press in later
        // frames until Release is called.
        void Click()
        {
            world.input_manager.mouse->previous[0] = 0;
            world.input_manager.mouse->current[0] = 1;
        }

        // The opposite edge: down before, up now.
        void Release()
        {
            world.input_manager.mouse->previous[0] = 1;
            world.input_manager.mouse->current[0] = 0;
        }

        std::string Model(u32 entity) { return Get<mesh>(entity).Model; }

        // Both stay invalid until Units() has run; the platform tests that need no units leave
        // them so.
        u32 jumper = entity::invalid_index;
        u32 pusher = entity::invalid_index;
    };

    // Only the pusher touches the checkpoint, and only it falls far enough: -9 is above the limit
    // and -30 below. The checkpoint stands at (0, 1, 10) and the unit returns to (1, 2.5, 10),
    // beside and above it, with its speed cleared so that it does not go on falling at the old
    // rate.
    TEST_F(level_scripts_test, AUnitThatFallsComesBackToTheCheckpointItHolds)
    {
        Units();
        const u32 save = Scripted("Checkpoint", "Checkpoint", {0, 1, 10});
        scripts->OnSceneLoadEnd();
        Enter(save, pusher);

        Get<transform>(jumper).Position = {3, -9, 3};
        Get<transform>(pusher).Position = {3, -30, 3};
        Get<rigidbody>(pusher).Velocity = {0, -2.6f, 0};
        Frame();

        EXPECT_EQ(Get<transform>(jumper).Position, (Vector3f{3, -9, 3})) << "still above the fall limit";
        EXPECT_EQ(Get<transform>(pusher).Position, (Vector3f{1, 2.5f, 10}));
        EXPECT_EQ(Get<rigidbody>(pusher).Velocity, Vector3f{});
    }

    TEST_F(level_scripts_test, ADialogueStartsOnceWhenAUnitFirstEntersItsVolume)
    {
        Units();
        const u32 box = Create<name, dialogue_text>();
        Get<name>(box).Name = "Dialogue Text";
        const u32 trigger = Scripted<dialogue_collider>("Talk", "DialogueTrigger", {0, 0, 0});
        Get<dialogue_collider>(trigger).DialogueName = "Level1-B";
        // A plain entity that is neither of the units, to show that the trigger looks at who
        // enters.
        const u32 crate = Create<name, transform>();
        scripts->OnSceneLoadEnd();

        Enter(trigger, crate);
        EXPECT_EQ(Get<dialogue_text>(box).State, 0) << "only the units start dialogues";

        // Set to something other than 0, so that the check below proves the start put it back.
        Get<dialogue_text>(box).CurrentIndex = 4;
        Enter(trigger, jumper);
        EXPECT_EQ(Get<dialogue_text>(box).DialogueName, "Level1-B");
        EXPECT_EQ(Get<dialogue_text>(box).State, 1) << "the box starts to grow";
        EXPECT_EQ(Get<dialogue_text>(box).CurrentIndex, 0u);

        // Puts the box back to idle and gives it another name. A second start would then show up
        // in both fields, and a busy box cannot be the reason that nothing happens.
        Get<dialogue_text>(box).State = 0;
        Get<dialogue_text>(box).DialogueName = "Level1-C";
        Enter(trigger, pusher);
        EXPECT_EQ(Get<dialogue_text>(box).DialogueName, "Level1-C") << "played once";
        EXPECT_EQ(Get<dialogue_text>(box).State, 0);
    }

    TEST_F(level_scripts_test, ADialogueStillShowingIsNotCutOff)
    {
        Units();
        const u32 box = Create<name, dialogue_text>();
        Get<name>(box).Name = "Dialogue Text";
        // A state other than 0 means that a dialogue is on show. The entry it turns away must not
        // use up the trigger, as the second half of the test checks.
        Get<dialogue_text>(box).State = 2;
        Get<dialogue_text>(box).DialogueName = "Level1-A";
        const u32 trigger = Scripted<dialogue_collider>("Talk", "DialogueTrigger", {0, 0, 0});
        Get<dialogue_collider>(trigger).DialogueName = "Level1-B";
        scripts->OnSceneLoadEnd();

        Enter(trigger, jumper);
        EXPECT_EQ(Get<dialogue_text>(box).DialogueName, "Level1-A");
        Get<dialogue_text>(box).State = 0;
        Enter(trigger, jumper);
        EXPECT_EQ(Get<dialogue_text>(box).DialogueName, "Level1-B") << "the next entry plays it";
    }

    // The switch, two of the wires and the gate have names beginning with "Gate", while a third
    // wire begins with "Crane". The switch has to light the first two wires, leave the third alone
    // and open the gate, and a second press must not turn it off.
    TEST_F(level_scripts_test, ASwitchLightsItsWiresAndTheGateSinksAway)
    {
        Units();
        const u32 button = Scripted<mesh>("Gate Switch", "Switch", {0, 0, 0});
        Get<mesh>(button).Model = "Button_GateOFF";
        const u32 wire_1 = Named("Gate Wire 1", {1, 0, 0}, "WireDeactivated");
        const u32 wire_2 = Named("Gate Wire 2", {2, 0, 0}, "WireDeactivated");
        const u32 other_wire = Named("Crane Wire 1", {3, 0, 0}, "WireDeactivated");
        const u32 gate = Scripted<boundingbox>("Gate", "Gate", {0, 2, -5});
        Get<boundingbox>(gate) = Box({3, 2, 0.5f});
        scripts->OnSceneLoadEnd();

        // A whole second passes without power. If the gate's clock ran during it, the half-way
        // check further down would be off.
        Frame(1.0f);
        EXPECT_EQ(Get<transform>(gate).Position, (Vector3f{0, 2, -5})) << "closed until powered";

        Enter(button, jumper);
        EXPECT_EQ(Model(button), "Button_GateON");
        EXPECT_EQ(Model(wire_1), "WireActivated");
        EXPECT_EQ(Model(wire_2), "WireActivated");
        EXPECT_EQ(Model(other_wire), "WireDeactivated");

        // The whole way is 4.05 and takes 1.5 seconds, so 0.75 gives 2 - 2.025 = -0.025. The gate
        // is 4 high, so at the end its top is at 2 - 4.05 + 2 = -0.05, just under the floor. The 5
        // second frame then overshoots on purpose, to show that the gate stops there.
        Frame(0.75f);
        EXPECT_NEAR(Get<transform>(gate).Position.y, 2 - 4.05f / 2, 1e-4f) << "half way down";
        Frame(5.0f);
        EXPECT_NEAR(Get<transform>(gate).Position.y, 2 - 4.05f, 1e-4f) << "below the floor, no further";

        Enter(button, pusher);
        EXPECT_EQ(Model(button), "Button_GateON") << "stays on";
    }

    // Once powered, the lift waits 8 seconds and then climbs 4 in 3 seconds: from 0.25 through
    // 2.25 to 4.25. The 3.5 seconds before the switch is pressed must not count towards that wait.
    TEST_F(level_scripts_test, TheCraneLiftRidesOnlyWhenPoweredAndHoldsWhenFrozen)
    {
        Units();
        const u32 button = Scripted<mesh>("Crane Switch", "Switch", {0, 0, 0});
        Get<mesh>(button).Model = "Button_CraneLiftOFF";
        const u32 lift = Scripted<freezable>("Crane", "CraneLift", {5, 0.25f, 5});
        Get<freezable>(lift).Frozen = false;
        scripts->OnSceneLoadEnd();

        Frame(3.5f);
        EXPECT_EQ(Get<transform>(lift).Position.y, 0.25f) << "waits for its switch";

        Enter(button, pusher);
        EXPECT_EQ(Model(button), "Button_CraneLiftON");
        Frame(8.0f); // the wait at the bottom
        EXPECT_NEAR(Get<transform>(lift).Position.y, 0.25f, 1e-4f);
        Frame(1.5f); // half the ride up
        EXPECT_NEAR(Get<transform>(lift).Position.y, 2.25f, 1e-3f);
        Frame(1.5f);
        EXPECT_NEAR(Get<transform>(lift).Position.y, 4.25f, 1e-3f) << "at the top";

        Get<freezable>(lift).Frozen = true;
        Frame(3.0f);
        EXPECT_NEAR(Get<transform>(lift).Position.y, 4.25f, 1e-3f) << "frozen at the top";
        EXPECT_EQ(Get<transform>(lift).Position.x, 5.0f);
    }

    // Two platforms with the same script, where only the second has a path to follow. For that one
    // the script does no more than pass the frozen state on to PauseTravel, which is why its
    // position stays the same.
    TEST_F(level_scripts_test, AFrozenPlatformHoldsStillAndAPathPlatformPausesItsTravel)
    {
        const u32 lift = Scripted<freezable>("Moving Platform", "MovingPlatform", {0, 0, 0});
        Get<freezable>(lift).Frozen = true;
        const u32 train = Scripted<freezable, path_follower>("Train Platform", "MovingPlatform", {9, 0, 9});
        Get<freezable>(train).Frozen = true;
        scripts->OnSceneLoadEnd();

        Frame(2.0f);
        EXPECT_EQ(Get<transform>(lift).Position, Vector3f{});
        EXPECT_TRUE(Get<path_follower>(train).PauseTravel);
        EXPECT_EQ(Get<transform>(train).Position, (Vector3f{9, 0, 9})) << "the path system moves it, not the script";

        Get<freezable>(lift).Frozen = false;
        Get<freezable>(train).Frozen = false;
        Frame(2.0f);
        // The way out is 6 in 4 seconds, so 2 seconds reach 3. Had the clock run on during the two
        // frozen seconds, the platform would already be at 6.
        EXPECT_NEAR(Get<transform>(lift).Position.z, 3.0f, 1e-4f);
        EXPECT_FALSE(Get<path_follower>(train).PauseTravel);
    }

    TEST_F(level_scripts_test, UnitsStandingOnAPlatformRideAlong)
    {
        Units();
        const u32 lift = Scripted<boundingbox>("Moving Platform", "MovingPlatform", {0, -0.25f, 0});
        Get<boundingbox>(lift) = Box({1.5f, 0.25f, 1.5f});
        // The platform's top is at -0.25 + 0.25 = 0 and the unit's feet are at 1.05 - 1 = 0.05,
        // close enough to count as standing. The other unit's box begins at z = 2.5, clear of the
        // platform's edge at 1.5.
        Get<transform>(jumper).Position = {0.5f, 1.05f, 0.5f}; // feet just above the top
        Get<transform>(pusher).Position = {0.5f, 1.0f, 3.0f};  // beside it
        scripts->OnSceneLoadEnd();

        Frame(4.0f); // to the far end, 6 along z
        EXPECT_NEAR(Get<transform>(jumper).Position.z, 6.5f, 1e-3f);
        EXPECT_EQ(Get<transform>(jumper).Position.y, 1.05f);
        EXPECT_EQ(Get<transform>(pusher).Position.z, 3.0f);

        // Right over the platform, but with its feet at 2 while the top is at 0: being above it is
        // not enough to be carried.
        Get<transform>(pusher).Position = {0.5f, 3.0f, 6.0f}; // in the air above it
        // The cycle is 4 seconds out, 8 of waiting and 4 back. This frame uses up the wait
        // exactly, so the next one covers the whole return.
        Frame(8.0f);
        EXPECT_NEAR(Get<transform>(jumper).Position.z, 6.5f, 1e-3f) << "it waits at the far end";
        Frame(4.0f);
        EXPECT_NEAR(Get<transform>(jumper).Position.z, 0.5f, 1e-3f) << "and back";
        EXPECT_EQ(Get<transform>(pusher).Position.z, 6.0f);
    }

    // The lift carries a unit whose box stands on any part of its top, also at its very edge.
    TEST_F(level_scripts_test, AUnitStandingAnywhereOnTheLiftsTopRidesIt)
    {
        // The top spans 3.5 to 6.5 on both axes and a unit reaches 0.5 each way. At 6.8 the box
        // starts at 6.3 and still overlaps by 0.2, though its middle is outside; at 7.1 it starts
        // at 6.6 and misses by 0.1. A test of the middle point alone would fail the second and
        // third spots.
        const struct
        {
            const char* where;
            f32 x, z;
            bool rides;
        } spots[] = {
            {"in the middle", 5.0f, 5.0f, true},
            {"its middle past the east edge", 6.8f, 5.0f, true},
            {"its middle past the north-west corner", 3.2f, 3.2f, true},
            {"beside it", 7.1f, 5.0f, false},
        };
        Units();
        const u32 button = Scripted<mesh>("Crane Switch", "Switch", {0, 0, 0});
        Get<mesh>(button).Model = "Button_CraneLiftOFF";
        const u32 lift = Scripted<freezable, boundingbox>("Crane", "CraneLift", {5, -0.25f, 5});
        Get<freezable>(lift).Frozen = false;
        Get<boundingbox>(lift) = Box({1.5f, 0.25f, 1.5f});
        scripts->OnSceneLoadEnd();
        Enter(button, pusher);
        for (const auto& spot : spots)
        {
            scripts->ResetScripts(); // the lift back at the bottom, its clock at the start
            // The switch is pressed again after the reset, so that each spot begins with a powered
            // lift and a full wait ahead of it.
            Enter(button, pusher);
            Get<transform>(jumper).Position = {spot.x, 1.02f, spot.z}; // feet just above the top
            Frame(8.0f); // the wait at the bottom
            // Thirty steps of 0.05 make 1.5 seconds, half of the 3 second ride, which lifts the
            // unit by 2 from 1.02 to 3.02. Small steps also show that the unit is still taken to
            // be standing on the lift after each move.
            for (int step = 0; step < 30; ++step) Frame(0.05f); // half the ride up
            EXPECT_NEAR(Get<transform>(jumper).Position.y, spot.rides ? 3.02f : 1.02f, 1e-3f) << spot.where;
        }
    }

    // The wagon across LevelTwo's fenced gap: it slides 12 along its heading and back in 6
    // seconds, leaves a unit standing on it behind, and holds still while frozen.
    TEST_F(level_scripts_test, ASlidingPlatformSlidesOutFromUnderAUnitUnlessFrozen)
    {
        Units();
        const u32 wagon = Scripted<freezable, boundingbox, rotation>("Train Platform", "SlidingPlatform", {-6, -0.25f, 0});
        // A heading of 90 degrees turns the slide from +z to +x, so the wagon goes from x = -6 to
        // x = 6.
        Get<rotation>(wagon).Rotation = {0, 90, 0};
        Get<freezable>(wagon).Frozen = false;
        Get<boundingbox>(wagon) = Box({1.5f, 0.25f, 2.75f});
        Get<transform>(jumper).Position = {-6, 1.02f, 0}; // standing on it
        scripts->OnSceneLoadEnd();

        Frame(1.5f); // a quarter of the round trip: half way across
        EXPECT_NEAR(Get<transform>(wagon).Position.x, 0.0f, 1e-3f);
        EXPECT_EQ(Get<transform>(jumper).Position, (Vector3f{-6, 1.02f, 0})) << "left where it stood";
        Frame(1.5f);
        EXPECT_NEAR(Get<transform>(wagon).Position.x, 6.0f, 1e-3f) << "at the far end";

        Get<freezable>(wagon).Frozen = true;
        // Frozen time must not count: the clock stays at 3 seconds, and after the thaw 1.5 more
        // bring it to 4.5, half way back at x = 0. Had it run on, the wagon would be home at -6 by
        // then.
        Frame(1.5f);
        EXPECT_NEAR(Get<transform>(wagon).Position.x, 6.0f, 1e-3f) << "frozen";
        Get<freezable>(wagon).Frozen = false;
        Frame(1.5f);
        EXPECT_NEAR(Get<transform>(wagon).Position.x, 0.0f, 1e-3f) << "on its way back";

        // Taken while the wagon is in the middle of its way, so its place can only be right if the
        // reset puts it back where the scene had it.
        scripts->ResetScripts();
        EXPECT_EQ(Get<transform>(wagon).Position, (Vector3f{-6, -0.25f, 0}));
    }

    TEST_F(level_scripts_test, APlatformTravelsTheWayItsRotationTurnsIt)
    {
        // Unturned, a platform goes 6 along +z. These are the same 6 after turning about the
        // vertical axis, as offsets from the start: the platform at (1, 2, 3) with heading 90 ends
        // at (7, 2, 3).
        const struct
        {
            f32 heading;
            Vector3f far_end;
        } cases[] = {{90, {6, 0, 0}}, {180, {0, 0, -6}}, {-90, {-6, 0, 0}}};
        std::vector<u32> platforms;
        for (const auto& c : cases)
        {
            const u32 lift = Scripted<rotation>("Moving Platform", "MovingPlatform", {1, 2, 3});
            Get<rotation>(lift).Rotation = {0, c.heading, 0};
            platforms.push_back(lift);
        }
        scripts->OnSceneLoadEnd();
        Frame(4.0f); // the way out: at the far end
        for (std::size_t i = 0; i < platforms.size(); ++i)
        {
            const Vector3f at = Get<transform>(platforms[i]).Position;
            EXPECT_NEAR(at.x, 1 + cases[i].far_end.x, 1e-3f) << cases[i].heading;
            EXPECT_NEAR(at.y, 2.0f, 1e-6f) << cases[i].heading;
            EXPECT_NEAR(at.z, 3 + cases[i].far_end.z, 1e-3f) << cases[i].heading;
        }
    }

    // Each of the three cards teaches one ability, and the same unit takes them all, so at the end
    // it must know all three and the other unit none.
    TEST_F(level_scripts_test, ACardTeachesTheUnitThatTouchesItAndIsGone)
    {
        Units();
        struct card_case
        {
            bool freeze, grow, shrink;
        };
        const card_case cases[] = {{true, false, false}, {false, true, false}, {false, false, true}};
        std::vector<u32> cards;
        for (const card_case& c : cases)
        {
            const u32 card = Scripted<mesh, rotation, ability_collectible>("Card", "AbilityCard", {0, 1, 0});
            Get<mesh>(card).Model = "FreezeCard";
            // The component is filled in the order grow, shrink, freeze, not in the order of
            // card_case. All three are bools, so a mix-up would compile and merely teach the wrong
            // ability.
            Get<ability_collectible>(card) = {c.grow, c.shrink, c.freeze};
            cards.push_back(card);
        }
        scripts->OnSceneLoadEnd();

        // Half a second gives 45 degrees, a rate of 90 degrees a second.
        Frame(0.5f);
        EXPECT_NEAR(Get<rotation>(cards[0]).Rotation.y, 45.0f, 1e-3f) << "it turns while it waits";

        const u32 crate = Create<name, transform>();
        Enter(cards[0], crate);
        EXPECT_TRUE(Get<mesh>(cards[0]).Active) << "only units take cards";

        for (std::size_t i = 0; i < cards.size(); ++i)
        {
            Enter(cards[i], jumper);
            EXPECT_FALSE(Get<mesh>(cards[i]).Active) << i;
        }
        const player_controller& learnt = Get<player_controller>(jumper);
        EXPECT_TRUE(learnt.PlayerFreezeAvailable && learnt.PlayerGrowAvailable && learnt.PlayerShrinkAvailable);
        const player_controller& other = Get<player_controller>(pusher);
        EXPECT_FALSE(other.PlayerFreezeAvailable || other.PlayerGrowAvailable || other.PlayerShrinkAvailable) << "the other unit learns nothing";

        // The entity still exists after it is taken and can still be entered, so the script itself
        // has to refuse to teach a second time.
        Enter(cards[0], pusher);
        EXPECT_FALSE(Get<player_controller>(pusher).PlayerFreezeAvailable) << "a taken card is gone";
    }

    // A unit aiming along -z from (0, 1, 0) at a target 5 ahead.
    class card_target_test : public level_scripts_test
    {
    protected:
        // A block centred on the aiming line of a unit at (0, 1, 0). The scale is the full size,
        // twice the half sizes, so that it agrees with the box; the resize test depends on the two
        // starting out in step.
        template <typename... T>
        u32 Target(const char* script, const char* model, Vector3f half)
        {
            const u32 target = Scripted<mesh, scale, boundingbox, T...>("Target", script, {0, 1, -5});
            Get<mesh>(target).Model = model;
            Get<scale>(target).Scale = {half.x * 2, half.y * 2, half.z * 2};
            Get<boundingbox>(target) = Box(half);
            return target;
        }

        // Call this after the last entity has been placed: the tree is refreshed from the boxes as
        // they stand, and only then do the scripts start. A target moved afterwards would not be
        // where the tree has it.
        void Ready()
        {
            world.tree.Refresh();
            scripts->OnSceneLoadEnd();
        }
    };

    // At a few frames a second a moving target has left the crosshair by the time the click
    // made on seeing it aimed at is read: a click within two frames still takes the target last
    // aimed at, and only that one.
    TEST_F(card_target_test, AClickReadAFrameOrTwoAfterTheAimLeftTheTargetStillTakesIt)
    {
        Units();
        const u32 target = Target<freezable>("FreezeTarget", "MovingPlatformMRT", {1, 0.25f, 1});
        const u32 other = Target<freezable>("FreezeTarget", "MovingPlatformMRT", {1, 0.25f, 1});
        // Far off to the side. The test aims at x = 0 and then at x = 10, and neither line meets
        // this block, which spans 19 to 21.
        Get<transform>(other).Position = {20, 1, -5};
        Ready();
        Get<camera>(jumper).Active = true;
        Get<player_controller>(jumper).PlayerFreezeAvailable = true;

        Aim(jumper, {0, 1, 0});
        Frame();
        ASSERT_EQ(Model(target), "MovingPlatformMRT_Freeze_Hovered");
        Aim(jumper, {10, 1, 0});
        // The first frame with the target out of sight; the click below is read in the second, the
        // last that still counts.
        Frame();
        Click();
        Frame();
        EXPECT_TRUE(Get<freezable>(target).Frozen) << "aimed at two frames ago";
        EXPECT_FALSE(Get<freezable>(other).Frozen) << "never aimed at";
    }

    TEST_F(card_target_test, AimingWithAFreezeCardHighlightsTheTargetAndAShotFreezesItForAWhile)
    {
        Units();
        const u32 target = Target<freezable>("FreezeTarget", "MovingPlatformMRT", {1, 0.25f, 1});
        Ready();

        // An active camera without a card, so the plain look here is due to the missing card and
        // not to a unit that nobody controls.
        Get<camera>(jumper).Active = true;
        Frame();
        EXPECT_EQ(Model(target), "MovingPlatformMRT") << "no card, no aim";

        Get<player_controller>(jumper).PlayerFreezeAvailable = true;
        Aim(jumper, {0, 1, 0});
        Frame();
        EXPECT_EQ(Model(target), "MovingPlatformMRT_Freeze_Hovered");

        Aim(jumper, {10, 1, 0});
        Frame();
        EXPECT_EQ(Model(target), "MovingPlatformMRT_Freeze_Unhovered") << "aimable, not aimed at";
        // A click read within two frames of the target leaving the crosshair still takes it
        // (the player saw it aimed at); later it misses.
        Frame();
        // With the two frames before it this makes three off the target, so the click below is
        // read in the fourth, past the two that are forgiven.
        Frame();
        Click();
        Frame();
        EXPECT_FALSE(Get<freezable>(target).Frozen) << "a shot that misses freezes nothing";

        // The button has not been released, so the press from the missed shot is still there and
        // this frame fires again, now with the target ahead. Calling Release before this line
        // would leave the target unfrozen.
        Aim(jumper, {0, 1, 0});
        Frame();
        EXPECT_TRUE(Get<freezable>(target).Frozen);
        EXPECT_EQ(Model(target), "MovingPlatformMRT_Freeze") << "frozen looks frozen while still aimed at";
        Release();
        Frame();
        EXPECT_EQ(Model(target), "MovingPlatformMRT_Freeze");
        Get<player_controller>(jumper).PlayerFPSStatus = false;
        Frame();
        EXPECT_EQ(Model(target), "MovingPlatformMRT_Freeze");
        EXPECT_TRUE(Get<player_controller>(jumper).PlayerFreezeAvailable) << "the Freeze card is kept";

        // The two short frames since the shot add about 0.03 seconds, so this reaches about 24.5
        // of the 25 seconds, and the half second after it goes just past the end.
        Frame(24.5f);
        EXPECT_TRUE(Get<freezable>(target).Frozen);
        Frame(0.5f);
        EXPECT_FALSE(Get<freezable>(target).Frozen) << "thawed after twenty-five seconds";
        // The look may follow the thaw one frame later, so the model is checked after one more
        // frame.
        Frame();
        EXPECT_EQ(Model(target), "MovingPlatformMRT");
    }

    // A freeze warns of its thaw: the icy look stays until the last five seconds, then comes
    // and goes every half second until the target thaws.
    TEST_F(card_target_test, AFreezeAboutToThawFlickersItsIcyLook)
    {
        Units();
        const u32 target = Target<freezable>("FreezeTarget", "MovingPlatformMRT", {1, 0.25f, 1});
        Ready();
        Get<player_controller>(jumper).PlayerFreezeAvailable = true;
        Aim(jumper, {0, 1, 0});
        Click();
        Frame();
        Release();
        ASSERT_TRUE(Get<freezable>(target).Frozen);
        // Lowers the aim, so that the looks recorded below come from the freeze and not from the
        // highlight of an aimed-at target.
        Get<player_controller>(jumper).PlayerFPSStatus = false;

        constexpr f32 step = 0.25f;
        std::string looks; // one letter a frame: I icy, P plain
        // The limit of 200 frames is 50 seconds, twice the freeze, so a target that never thaws
        // ends in a failed check and not in an endless loop.
        for (int frame = 0; frame < 200 && Get<freezable>(target).Frozen; ++frame)
        {
            Frame(step);
            // Asked again after the frame, so the frame in which the target thaws adds no letter.
            if (Get<freezable>(target).Frozen) looks += Model(target) == "MovingPlatformMRT_Freeze" ? 'I' : 'P';
        }
        ASSERT_FALSE(Get<freezable>(target).Frozen);
        EXPECT_EQ(Model(target), "MovingPlatformMRT") << "thawed";

        // 25 seconds of freeze less the frame of the shot: the first 20 icy throughout.
        constexpr std::size_t warned_from = static_cast<std::size_t>(20.0f / step) - 1;
        // Needed before the substr below, which throws when its start lies beyond the end of the
        // string. At a step of 0.25 the value is 20 / 0.25 - 1 = 79, so the string needs at least
        // 80 letters.
        ASSERT_GT(looks.size(), warned_from);
        EXPECT_EQ(looks.find('P'), warned_from) << looks;
        const std::string warning = looks.substr(warned_from);
        // Half a second is two frames of 0.25, so two equal letters in a row are right and three
        // are too many.
        EXPECT_EQ(warning.find("PPP"), std::string::npos) << "the ice is gone for longer than half a second: " << warning;
        EXPECT_EQ(warning.find("III"), std::string::npos) << "the ice stays for longer than half a second: " << warning;
        // The last five seconds are about 20 frames, of which about half should be icy. Asking for
        // 8 leaves room for where the first and last changes fall.
        EXPECT_GE(std::count(warning.begin(), warning.end(), 'I'), 8) << warning;
    }

    // The card's picture in the interface shows whether the unit under control holds the card:
    // the other unit never picked it up, and neither a shot at nothing nor a checkpoint reset
    // takes it away.
    TEST_F(card_target_test, TheHeldCardShowsWhileTheUnitUnderControlHoldsIt)
    {
        Units();
        const u32 target = Target<freezable>("FreezeTarget", "MovingPlatformMRT", {1, 0.25f, 1});
        const u32 save = Scripted("Checkpoint", "Checkpoint", {0, 1, 10});
        const u32 mark = Scripted<mesh>("Held Freeze Card", "HeldCard", {-840, -400, 0.3f});
        Get<mesh>(mark).Model = "Quad";
        Get<mesh>(mark).Texture = "Card_Freeze";
        // Starts hidden, so that its first appearance must be the script's doing.
        Get<mesh>(mark).Active = false;
        Ready();
        Enter(save, jumper);
        const auto shown = [&] { return Get<mesh>(mark).Active; };

        Get<camera>(jumper).Active = true;
        Frame();
        EXPECT_FALSE(shown()) << "no card yet";
        Get<player_controller>(jumper).PlayerFreezeAvailable = true;
        Frame();
        EXPECT_TRUE(shown());

        Aim(jumper, {10, 1, 0});
        Click();
        Frame();
        Release();
        Frame();
        EXPECT_FALSE(Get<freezable>(target).Frozen);
        EXPECT_TRUE(Get<player_controller>(jumper).PlayerFreezeAvailable) << "a shot at nothing keeps the card";
        EXPECT_TRUE(shown());

        scripts->ResetScripts();
        Frame();
        EXPECT_TRUE(Get<player_controller>(jumper).PlayerFreezeAvailable) << "a checkpoint reset keeps the card";
        EXPECT_TRUE(shown());

        // Control follows the active camera, so swapping the two flags is enough to pass it to the
        // other unit. The first unit keeps its card, and the picture has to go all the same.
        Get<camera>(jumper).Active = false;
        Get<camera>(pusher).Active = true;
        Frame();
        EXPECT_FALSE(shown()) << "the other unit holds no card";

        // Aim switches on only the camera it is given, so the other one has to be switched off
        // here or both would be active.
        Get<camera>(pusher).Active = false;
        Aim(jumper, {0, 1, 0});
        Click();
        Frame();
        EXPECT_TRUE(Get<freezable>(target).Frozen) << "the kept card still freezes";
        EXPECT_TRUE(shown());
    }

    TEST_F(card_target_test, GrowAndShrinkCardsResizeTheirBlockOnceKeepingItsBottomWhereItWas)
    {
        // What to fire at a block and what should come of it. The card is a pointer to member, so
        // one test body can set and read either ability.
        struct resize_case
        {
            const char* script;
            const char* model;
            bool player_controller::*card;
            f32 factor;
            const char* changed_model;
        };
        const resize_case cases[] = {
            {"GrowTarget", "InteractableBlock2x2", &player_controller::PlayerGrowAvailable, 2.0f, "InteractableBlock2x2_Grow"},
            {"ShrinkTarget", "InteractableBlock2x2", &player_controller::PlayerShrinkAvailable, 0.25f, "InteractableBlock2x2_Shrink"},
            {"ShrinkTarget", "InteractableBlock3x3", &player_controller::PlayerShrinkAvailable, 0.25f, "Interactable3x3_Shrink"},
        };
        Units();
        u32 block = entity::invalid_index;
        for (const resize_case& c : cases)
        {
            SCOPED_TRACE(c.script + std::string(" ") + c.model);
            // All the blocks are placed at the same spot, so the one from the previous case has to
            // go or it would stand in the line of fire.
            if (block != entity::invalid_index) Delete(block);
            block = Target(c.script, c.model, {1, 1, 1});
            Ready();
            Get<player_controller>(pusher).*c.card = true;
            Aim(pusher, {0, 1, 0});
            Click();
            // The card and the model are checked after this short frame, but the size only after
            // another full second, when the change has had time to finish.
            Frame(0.3f);
            Release();
            EXPECT_FALSE(Get<player_controller>(pusher).*c.card) << "the card is used up";
            EXPECT_EQ(Model(block), c.changed_model);
            Frame(1.0f);

            // The block starts with a scale of 2 and half sizes of 1. Growing gives 4 and 2,
            // shrinking gives 0.5 and 0.25; the box has to change along with the scale.
            EXPECT_NEAR(Get<scale>(block).Scale.y, 2 * c.factor, 1e-4f);
            EXPECT_NEAR(Get<boundingbox>(block).MaxPoint.x, c.factor, 1e-4f);
            // The height of the centre less the new half height is the bottom. It starts at 1 - 1
            // = 0, so a grown block's centre has to rise to 2 and a shrunken one's sink to 0.25.
            EXPECT_NEAR(Get<transform>(block).Position.y - c.factor, 0.0f, 1e-4f) << "the bottom stays at 0";

            // Hands the card back and fires again while still aimed at the block, so that only the
            // block's own memory of having changed can stop a second change.
            Get<player_controller>(pusher).*c.card = true;
            Click();
            Frame(1.0f);
            EXPECT_NEAR(Get<scale>(block).Scale.y, 2 * c.factor, 1e-4f) << "changed once only";
        }
    }

    TEST_F(level_scripts_test, TheGoalShowsTheWinScreenOnceBothUnitsStandInIt)
    {
        Units();
        // The box covers x from 17 to 23, y from -1 to 3 and z from -23 to -17. Both positions
        // used below lie inside it and away from its centre.
        const u32 goal = Scripted<boundingbox>("Toy Box", "LevelGoal", {20, 1, -20});
        Get<boundingbox>(goal) = Box({3, 2, 3});
        // The screen and its button wait far below the visible area at y = -4000. The script
        // brings them into view by changing their height and leaves their depth values as they
        // are.
        const u32 screen = Named("Level2WinScreen", {0, -4000, 2.5f});
        const u32 next = Named("Next Level", {0, -4000, 2.6f});
        scripts->OnSceneLoadEnd();

        Get<transform>(jumper).Position = {21, 1, -19};
        Frame();
        EXPECT_EQ(Get<transform>(screen).Position.y, -4000.0f) << "one unit is not enough";

        Get<transform>(pusher).Position = {18, 0, -22};
        Frame();
        EXPECT_EQ(Get<transform>(screen).Position, (Vector3f{0, 60, 2.5f}));
        EXPECT_EQ(Get<transform>(next).Position, (Vector3f{0, -330, 2.6f}));
        EXPECT_FALSE(world.paused) << "the level's game mode holds the pause, not the script";

        // Brought up once: the script does not keep placing it.
        Get<transform>(screen).Position = {0, -4000, 2.5f};
        Frame();
        EXPECT_EQ(Get<transform>(screen).Position.y, -4000.0f);
    }
}
