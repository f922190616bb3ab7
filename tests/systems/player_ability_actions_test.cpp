/*
 * Runs the player's actions one at a time on a small world with a red unit, a blue unit, crates
 * and ground, and checks what they change in the components. Most tests place the entities, set
 * the flags or velocities that matter, run an action and read the result; table tests remove their
 * entities after each row so that rows do not affect each other. The red unit grabs and drags
 * crates, the blue one jumps and aims, and switching hands control from one to the other. Two
 * tests also bring in the physics or camera system, to check that the actions work together with
 * it. The last test runs the actions under a pause.
 */
#include "player_world.h"
#include "systems/physics_system.h"
#include "systems/player_ability_actions.h"
#include "systems/player_camera_system.h"
#include "systems/player_movement_actions.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace
{
    using namespace corvane;
    using test::V;

    using abilities = test::player_world;

    // ---- jumping --------------------------------------------------------------------------

    struct ground_case
    {
        // One placement of the ground relative to the unit, and whether a jump must start from it.
        const char* name;
        Vector3f ground_centre_offset; // from under the unit's centre
        f32 depth;                     // of the ground's top below the unit's feet
        bool jumps;
    };

    TEST_F(abilities, TheBlueUnitJumpsOnlyWithGroundUnderOneOfItsCorners)
    {
        // The probe reaches 1.8 x 0.5 below the centre: 0.4 below the feet.
        const ground_case cases[] = {
            {"standing on the ground", V(0, 0, 0), 0.0f, true},
            {"just above it", V(0, 0, 0), 0.35f, true},
            {"past the probe's reach", V(0, 0, 0), 0.6f, false},
            {"one corner over a ledge", V(5.4f, 0, 0), 0.0f, true},
            {"beside the ledge", V(5.6f, 0, 0), 0.0f, false},
        };
        for (const ground_case& c : cases)
        {
            // Away from the origin, so a probe that forgot to add the unit's position would find
            // no ground at all.
            const Vector3f at = V(20, 10, 20);
            const u32 blue = BlueUnit(at);
            const u32 ground = GroundUnder(V(at.x + c.ground_centre_offset.x, at.y, at.z), c.depth);
            // Each component starts with its own value, so the checks can tell which ones the jump
            // touched.
            Get<rigidforce>(blue).Moment = V(1, -4, 2);
            Run<Jump_Action>();
            const auto& control = Get<player_controller>(blue);
            if (c.jumps)
            {
                EXPECT_FALSE(control.PlayerOnGroundStatus) << c.name;
                // The expected value is 20. Adding to the old momentum would give 16, so a unit
                // that is sinking a little still jumps at full strength.
                EXPECT_FLOAT_EQ(Get<rigidforce>(blue).Moment.y, 3.0f * 2.0f / 0.3f) << c.name << ": replaced, not added";
                EXPECT_EQ(Get<rigidforce>(blue).Moment.x, 1.0f) << c.name;
                EXPECT_EQ(Get<animator>(blue).CurrentAnimation, "Armature|JumpStart") << c.name;
                EXPECT_TRUE(Get<animator>(blue).PlayOnce) << c.name;
                EXPECT_TRUE(reset->blue_reset) << c.name;
            }
            else
            {
                // A refused jump must leave both the flag and the old downward momentum as they
                // were.
                EXPECT_TRUE(control.PlayerOnGroundStatus) << c.name;
                EXPECT_EQ(Get<rigidforce>(blue).Moment.y, -4.0f) << c.name;
            }
            // The flag outlives the units, so it is cleared for the next row; otherwise an earlier
            // jump would satisfy that row's check.
            reset->blue_reset = false;
            Remove(blue);
            Remove(ground);
        }
    }

    struct height_case
    {
        // One height and sideways shift of the ground, with a single answer that both the
        // animation and the jump have to agree on.
        const char* name;
        f32 feet_height;  // of the unit's feet above the ground's top
        f32 ground_shift; // of the ground's centre along x from under the unit
        bool on_ground;
    };

    // The falling animation and the jump ask one ground test: a unit shown falling cannot
    // jump, and one that can jump is not shown falling.
    TEST_F(abilities, FallIsShownExactlyWhereNoJumpIsPossible)
    {
        // Once registered, this reacts to the falling event that the test broadcasts below, so no
        // physics system is needed to raise it.
        world.system_manager.RegisterSystem<onevent_FallingAnimation>(world, world.component_manager);
        // Boxes reaching 1 below the centre, as the game's units: the probes reach 0.8 below the feet.
        const height_case cases[] = {
            {"standing", 0.0f, 0.0f, true},
            {"0.7 above the ground", 0.7f, 0.0f, true},
            {"0.9 above the ground", 0.9f, 0.0f, false},
            {"1.5 above the ground", 1.5f, 0.0f, false},
            {"one corner over a ledge", 0.0f, 5.4f, true},
            {"beside a ledge", 0.0f, 5.6f, false},
        };
        for (const height_case& c : cases)
        {
            const Vector3f at = V(20, 10, 20);
            const u32 blue = BlueUnit(at);
            auto& box = Get<boundingbox>(blue);
            // The reach grows with the box: 1.8 times the half height of 1 is 1.8 below the
            // centre, which is 0.8 below the feet. That puts the rows at 0.7 and 0.9 on either
            // side of the limit.
            box.MinPoint.y = -1.0f;
            box.MaxPoint.y = 1.0f;
            // The 0.5 is the ground's half height, so its top lies feet_height below the feet:
            // standing gives a centre at 8.5 and a top at 9, where the feet are. Along x the
            // ground reaches 5 to each side, so a shift of 5.4 leaves its edge 0.4 from the unit's
            // centre and 5.6 leaves it 0.6 away, just inside and just outside the unit's corners.
            const u32 ground = Box(V(at.x + c.ground_shift, at.y - 1.0f - c.feet_height - 0.5f, at.z), V(5, 0.5f, 5));
            auto& pose = Get<animator>(blue);
            // A known pose, so that JumpEnd can only come from the event.
            pose.CurrentAnimation = "Armature|Walk";

            // A copy, because Entity gives a const reference while handlers of this event take one
            // they may change.
            component::entity falling = Entity(blue);
            world.event_manager.BroadcastEvent<physics_system::Event_OnFalling>(falling);
            // Read before the jump is tried, since a jump starts an animation of its own and would
            // hide the answer.
            EXPECT_EQ(pose.CurrentAnimation == "Armature|JumpEnd", !c.on_ground) << c.name << ": the fall is shown";

            Run<Jump_Action>();
            EXPECT_EQ(!Get<player_controller>(blue).PlayerOnGroundStatus, c.on_ground) << c.name << ": the unit jumps";

            reset->blue_reset = false;
            Remove(blue);
            Remove(ground);
        }
    }

    TEST_F(abilities, NoJumpInTheAirOrFromATriggerVolume)
    {
        const u32 blue = BlueUnit(V(0, 0, 0));
        // Its top is at -1 + 0.5 = -0.5, level with the unit's feet, so the unit would jump from
        // it if it counted as ground.
        const u32 zone = Box<rigidforce, bounding_volume>(V(0, -1.0f, 0), V(5, 0.5f, 5));
        Run<Jump_Action>();
        EXPECT_TRUE(Get<player_controller>(blue).PlayerOnGroundStatus) << "a trigger volume under the unit is no ground";
        Remove(zone);
        GroundUnder(V(0, 0, 0), 0.0f);
        // Real ground at the same height allows the jump, which shows that the refusal above was
        // due to the volume and not to the unit's state.
        Run<Jump_Action>();
        EXPECT_FALSE(Get<player_controller>(blue).PlayerOnGroundStatus);
    }

    TEST_F(abilities, NoJumpInTheAirWhileAimingOrForTheRedUnit)
    {
        const u32 blue = BlueUnit(V(0, 0, 0));
        GroundUnder(V(0, 0, 0), 0.0f);
        // The ground stays under the unit, so the flag alone must refuse the jump.
        Get<player_controller>(blue).PlayerOnGroundStatus = false;
        Run<Jump_Action>();
        EXPECT_EQ(Get<rigidforce>(blue).Moment.y, 0.0f) << "in the air";

        // Put back first, so that aiming is the only thing left that can refuse.
        Get<player_controller>(blue).PlayerOnGroundStatus = true;
        Get<player_controller>(blue).PlayerFPSStatus = true;
        Run<Jump_Action>();
        EXPECT_EQ(Get<rigidforce>(blue).Moment.y, 0.0f) << "aiming";

        const u32 red = RedUnit(V(3, 0, 0));
        Control(blue, false);
        // Given a jump force so that a momentum of 0 cannot be explained by a missing one.
        Get<player_controller>(red).JumpForce = 10.0f;
        Run<Jump_Action>();
        EXPECT_EQ(Get<rigidforce>(red).Moment.y, 0.0f) << "the red unit never jumps";
        EXPECT_TRUE(Get<player_controller>(red).PlayerOnGroundStatus);
    }

    // ---- grabbing, dragging, letting go ---------------------------------------------------

    // The half sizes of unit and crate add to (1, 1, 1): a squared reach of 3, so a crate is
    // grabbed closer than sqrt(3.3) = 1.817 and kept closer than sqrt(4.5) = 2.121.
    struct reach_case
    {
        f32 distance;
        bool grabbed;
    };

    TEST_F(abilities, SpaceGrabsTheFirstCrateWithinReach)
    {
        // The two middle rows sit close to the limit of 3.3: 1.8 squared is 3.24 and grabs, 1.83
        // squared is 3.35 and does not.
        const reach_case cases[] = {{1.0f, true}, {1.8f, true}, {1.83f, false}, {3.0f, false}};
        for (const reach_case& c : cases)
        {
            const u32 red = RedUnit(V(0, 0, 0));
            const u32 crate = Crate(V(0, 0, -c.distance));
            // An unusual value, so that the crate can only have it by taking it over from the
            // unit.
            Get<rigidforce>(red).DynamicFriction = 0.7f;
            Run<Lift_Action>();
            const auto& hold = Get<player_interaction>(red);
            EXPECT_EQ(hold.PushingOrPulling, c.grabbed) << c.distance;
            if (c.grabbed)
            {
                EXPECT_EQ(hold.InteractableID, crate) << c.distance;
                // A held crate takes the unit's mass and friction and is made subject to gravity
                // and collisions. Until then its mass is 0, which means that momentum cannot move
                // it.
                EXPECT_EQ(Get<mass>(crate).Mass, Get<mass>(red).Mass) << c.distance;
                EXPECT_EQ(Get<rigidforce>(crate).DynamicFriction, 0.7f) << c.distance;
                EXPECT_TRUE(Get<rigidforce>(crate).GravityAffected) << c.distance;
                EXPECT_TRUE(Get<rigidforce>(crate).CollisionAffected) << c.distance;
            }
            else
            {
                EXPECT_EQ(hold.InteractableID, player_interaction::no_interactable) << c.distance;
                EXPECT_EQ(Get<mass>(crate).Mass, 0.0f) << c.distance;
            }
            Remove(red);
            // A crate left behind could be the first one within reach in the next row and be
            // grabbed in place of that row's own.
            Remove(crate);
        }
    }

    TEST_F(abilities, SpaceAgainPutsTheCrateDownUnlessSomethingFalls)
    {
        const u32 red = RedUnit(V(0, 0, 0));
        const u32 crate = Crate(V(0, 0, -1.5f));
        Run<Lift_Action>();
        ASSERT_EQ(Get<player_interaction>(red).InteractableID, crate);

        // Either of the two falling is enough to refuse, so each is tried alone, with its velocity
        // put back before the next.
        for (const u32 falling : {red, crate})
        {
            Get<rigidbody>(falling).Velocity.y = -0.5f;
            Run<Lift_Action>();
            EXPECT_EQ(Get<player_interaction>(red).InteractableID, crate) << "kept while " << falling << " falls";
            Get<rigidbody>(falling).Velocity.y = 0.0f;
        }

        // Leftover momentum must be wiped when the crate is put down, along with its mass, gravity
        // and collisions, so that it rests where it was left.
        Get<rigidforce>(crate).Moment = V(3, 0, 3);
        Run<Lift_Action>();
        EXPECT_EQ(Get<player_interaction>(red).InteractableID, player_interaction::no_interactable);
        EXPECT_FALSE(Get<player_interaction>(red).PushingOrPulling);
        EXPECT_EQ(Get<mass>(crate).Mass, 0.0f);
        EXPECT_FALSE(Get<rigidforce>(crate).GravityAffected);
        EXPECT_FALSE(Get<rigidforce>(crate).CollisionAffected);
        EXPECT_EQ(Get<rigidforce>(crate).Moment.x, 0.0f);
    }

    TEST_F(abilities, DraggingGivesTheCrateMoreThanTheUnitsMomentumUntilItIsOutOfReach)
    {
        const u32 red = RedUnit(V(0, 0, 0));
        const u32 crate = Crate(V(0, 0, -2.0f));
        // The hold is written directly because lifting would refuse here: at distance 2 the square
        // is 4, above the 3.3 for grabbing but below the 4.5 for keeping.
        Get<player_interaction>(red) = {crate, true};
        Get<rigidforce>(red).Moment = V(0, -1, -2);
        Run<PushPull_Action>();
        // The crate gets 1.4 times the unit's momentum, on the vertical axis too: -2 becomes -2.8
        // and -1 becomes -1.4.
        EXPECT_FLOAT_EQ(Get<rigidforce>(crate).Moment.z, -2.8f);
        EXPECT_FLOAT_EQ(Get<rigidforce>(crate).Moment.y, -1.4f);
        // Lift never ran in this test, so dragging itself must give the crate its weight.
        EXPECT_EQ(Get<mass>(crate).Mass, 2.0f);

        // 2.2 squared is 4.84, past the 4.5 up to which a crate is kept.
        Get<transform>(crate).Position.z = -2.2f;
        Run<PushPull_Action>();
        EXPECT_EQ(Get<player_interaction>(red).InteractableID, player_interaction::no_interactable);
        EXPECT_FALSE(Get<player_interaction>(red).PushingOrPulling);
        // Unlike a crate that is put down, whose mass goes back to 0, one that slips away stays
        // movable.
        EXPECT_EQ(Get<mass>(crate).Mass, 2.0f) << "a crate out of reach keeps its weight";
    }

    TEST_F(abilities, ACrateDeletedOrReplacedWhileHeldIsLetGo)
    {
        const u32 red = RedUnit(V(0, 0, 0));
        const u32 crate = Crate(V(0, 0, -1.5f));
        Run<Lift_Action>();
        ASSERT_TRUE(Get<player_interaction>(red).PushingOrPulling);
        Remove(crate);
        // Its record now holds something that is no crate.
        const u32 other = Box<rigidforce, mass>(V(0, 0, -1.5f));
        // A hold stores nothing but the entity's index. After reuse that index leads to a living
        // entity again, at the same place and within reach, so the drag has to check that it is
        // still a crate.
        ASSERT_EQ(other, crate) << "the test needs the record reused";
        Run<PushPull_Action>();
        EXPECT_EQ(Get<player_interaction>(red).InteractableID, player_interaction::no_interactable);
        EXPECT_FALSE(Get<player_interaction>(red).PushingOrPulling);
        EXPECT_EQ(Get<rigidforce>(other).Moment.z, 0.0f);

        // Half a hold from a stored scene: the flag without a crate lets the unit walk freely.
        Get<player_interaction>(red) = {player_interaction::no_interactable, true};
        Run<Keyboard_EntityMovement_Left>();
        // If the flag alone counted as dragging, the unit would be stuck in a hold that no crate
        // could end. Walking must work and clear the flag.
        EXPECT_LT(Get<rigidforce>(red).Moment.x, 0.0f);
        EXPECT_FALSE(Get<player_interaction>(red).PushingOrPulling);
    }

    TEST_F(abilities, ReleaseLetsGoWithoutConditions)
    {
        const u32 red = RedUnit(V(0, 0, 0));
        const u32 crate = Crate(V(0, 0, -1.5f));
        Run<Lift_Action>();
        // A fall at which Lift would refuse to put the crate down. Release must do it anyway, with
        // the same cleaning up of mass and gravity.
        Get<rigidbody>(red).Velocity.y = -2.0f;
        Run<Release_Action>();
        EXPECT_FALSE(Get<player_interaction>(red).PushingOrPulling);
        EXPECT_EQ(Get<mass>(crate).Mass, 0.0f);
        EXPECT_FALSE(Get<rigidforce>(crate).GravityAffected);
    }

    // Walking with the crate in hand, through the physics step: it goes where the unit goes.
    TEST_F(abilities, PushingAndPullingMoveTheCrateWithTheUnit)
    {
        auto* physics = world.system_manager.RegisterSystem<physics_system>(world, world.component_manager);
        world.frame_clock.dt = 1.0f / 60.0f;
        const u32 red = RedUnit(V(0, 0, 0));
        const u32 crate = Crate(V(0, 0, -1.5f));
        // There is no floor in this world, so gravity would drop the unit away from the crate.
        Get<rigidforce>(red).GravityAffected = false;
        // Strong enough for one frame's move to beat the physics step's dead zone.
        Get<player_controller>(red).MovementForce = 100.0f;
        Run<Lift_Action>();
        ASSERT_TRUE(Get<player_interaction>(red).PushingOrPulling);

        // The movement action is a template parameter that no argument reveals, so callers have to
        // name it through operator().
        auto walk = [&]<typename Move>(int frames) {
            for (int i = 0; i < frames; ++i)
            {
                // The order within a frame matters: the move changes the unit's momentum, the drag
                // passes it on to the crate, and only then does the physics step move both.
                // Dragging first would hand the crate the momentum of the frame before.
                Move move{world};
                move.OnAction(world.frame_clock.dt);
                PushPull_Action drag{world};
                drag.OnAction(world.frame_clock.dt);
                // Held crates fall with gravity: hold them up as the floor would.
                Get<transform>(crate).Position.y = 0.0f;
                Get<rigidforce>(crate).Moment.y = 0.0f;
                physics->OnUpdate();
                // The eye follows the unit as the camera system keeps it.
                const Vector3f& p = Get<transform>(red).Position;
                // No camera system runs here, so the eye is set by hand. Walking is relative to
                // the camera: with the eye at +z of the unit, forward is toward -z.
                Get<camera>(red).Eye = V(p.x, p.y + 2, p.z + 5);
            }
        };
        walk.operator()<Keyboard_EntityMovement_Forward>(60);
        const f32 unit_z = Get<transform>(red).Position.z;
        const f32 crate_z = Get<transform>(crate).Position.z;
        EXPECT_LT(unit_z, -0.5f) << "the unit walked forward";
        EXPECT_LT(crate_z, -1.5f - 0.5f) << "and pushed the crate ahead";
        EXPECT_EQ(Get<player_interaction>(red).InteractableID, crate);

        // Stop, then pull it back: both come toward the camera.
        Get<rigidforce>(red).Moment = {};
        Get<rigidforce>(crate).Moment = {};
        walk.operator()<Keyboard_EntityMovement_Backwards>(60);
        EXPECT_GT(Get<transform>(red).Position.z, unit_z + 0.5f);
        EXPECT_GT(Get<transform>(crate).Position.z, crate_z + 0.5f);
        EXPECT_EQ(Get<player_interaction>(red).InteractableID, crate);
        // The walk was straight along z, so the crate must not have drifted sideways at all.
        EXPECT_EQ(Get<transform>(crate).Position.x, 0.0f);
    }

    // ---- aiming -----------------------------------------------------------------------------

    TEST_F(abilities, AimingShowsTheCrosshairAndBringsTheCameraIn)
    {
        const u32 blue = BlueUnit(V(0, 0, 0));
        const u32 aim = Create<mesh, crosshair>();
        // Starts hidden, so that seeing it active later proves that the action switched it on.
        Get<mesh>(aim).Active = false;
        Run<Enable_FPS_Action>();
        EXPECT_TRUE(Get<player_controller>(blue).PlayerFPSStatus);
        EXPECT_TRUE(Get<mesh>(aim).Active);
        // The camera moves in to 0.1 while its former radius of 5 is saved in CameraRadius; ending
        // the aim takes the radius back from there.
        EXPECT_FLOAT_EQ(Get<camera>(blue).Radius, 0.1f);
        EXPECT_EQ(Get<player_controller>(blue).CameraRadius, 5.0f);

        // While aiming the unit stays where it is.
        Run<Keyboard_EntityMovement_Forward>();
        EXPECT_EQ(Get<rigidforce>(blue).Moment.z, 0.0f);

        Run<Disable_FPS_Action>();
        EXPECT_FALSE(Get<player_controller>(blue).PlayerFPSStatus);
        EXPECT_FALSE(Get<mesh>(aim).Active);
        EXPECT_EQ(Get<camera>(blue).Radius, 5.0f);
    }

    TEST_F(abilities, AimingStartsAndEndsOnlyStandingStill)
    {
        const u32 blue = BlueUnit(V(0, 0, 0));
        // Any walking speed refuses the aim. The flag is checked rather than the camera, as the
        // flag is what blocks jumping and moving.
        Get<rigidbody>(blue).Velocity = V(0.5f, 0, 0);
        Run<Enable_FPS_Action>();
        EXPECT_FALSE(Get<player_controller>(blue).PlayerFPSStatus) << "walking";

        // Without a crosshair in the scene aiming still starts; the camera stays out.
        Get<rigidbody>(blue).Velocity = {};
        Run<Enable_FPS_Action>();
        EXPECT_TRUE(Get<player_controller>(blue).PlayerFPSStatus);
        // The camera stays at 5 since there is no crosshair to aim with, even though the flag is
        // set.
        EXPECT_EQ(Get<camera>(blue).Radius, 5.0f);

        // Ending the aim has the same condition as starting it, so a unit in the air keeps aiming
        // until it lands.
        Get<player_controller>(blue).PlayerOnGroundStatus = false;
        Run<Disable_FPS_Action>();
        EXPECT_TRUE(Get<player_controller>(blue).PlayerFPSStatus) << "in the air";
    }

    // ---- switching units ------------------------------------------------------------------

    struct switch_case
    {
        // A unit has two flags, one on its controller and one on its camera. The rows also start
        // from states where both, neither or half of them are set.
        const char* name;
        bool red_before[2]; // controller, camera
        bool blue_before[2];
        bool red_after;
        bool blue_after;
    };

    TEST_F(abilities, SwitchingLeavesExactlyOneUnitInControl)
    {
        // In every row the result follows from the red unit's start: if it had control the blue
        // unit gets it, otherwise the red unit does. This is why two active units, or none, still
        // end with exactly one.
        const switch_case cases[] = {
            {"red to blue", {true, true}, {false, false}, false, true},
            {"blue to red", {false, false}, {true, true}, true, false},
            {"both controlled", {true, true}, {true, true}, false, true},
            {"neither controlled", {false, false}, {false, false}, true, false},
            {"half flags on the waiting unit", {true, true}, {true, false}, false, true},
        };
        for (const switch_case& c : cases)
        {
            const u32 red = RedUnit(V(0, 0, 0));
            const u32 blue = BlueUnit(V(4, 0, 0));
            // The four flags are written one by one, because the last row needs a unit whose
            // controller and camera disagree.
            Get<player_controller>(red).PlayerActiveStatus = c.red_before[0];
            Get<camera>(red).Active = c.red_before[1];
            Get<player_controller>(blue).PlayerActiveStatus = c.blue_before[0];
            Get<camera>(blue).Active = c.blue_before[1];
            Run<Toggle_Players>();
            EXPECT_EQ(Controlled(red), c.red_after) << c.name;
            EXPECT_EQ(Controlled(blue), c.blue_after) << c.name;
            // Both flags of a unit must agree after the switch, even if they did not before.
            EXPECT_EQ(Get<player_controller>(red).PlayerActiveStatus, Get<camera>(red).Active) << c.name;
            EXPECT_EQ(Get<player_controller>(blue).PlayerActiveStatus, Get<camera>(blue).Active) << c.name;
            Remove(red);
            Remove(blue);
        }
    }

    // The picture of the switch's own frame is taken with the new unit's camera: it starts in
    // front of the wall behind that unit, not where its radius was left when it last had
    // control, and the unit leaving control is shown.
    TEST_F(abilities, TheUnitTakingControlStartsInFrontOfTheWallBehindIt)
    {
        // Nothing in this test updates the camera system, so the placement checked below has to be
        // done by the switch itself.
        world.system_manager.RegisterSystem<player_camera_system>(world, world.component_manager);
        const u32 red = RedUnit(V(0, 0, 0));
        const u32 blue = BlueUnit(V(4, 0, 0));
        Control(blue, false);
        Box(V(4, 0, 3.2f), V(5, 5, 0.2f)); // its near face 3 behind the blue unit
        camera& view = Get<camera>(blue);
        view.MaxRadius = 8.0f;
        view.MinRadius = 0.5f;
        view.Radius = 5.0f; // as it was left, 2 past the wall
        // Hidden beforehand, so the check at the end proves that the switch shows the unit it
        // leaves.
        Get<mesh>(red).Active = false;
        Run<Toggle_Players>();
        ASSERT_TRUE(Controlled(blue));
        // The wall's near face is at 3.2 - 0.2 = 3, so the radius must shrink from 5 to 3 less the
        // clearance kept from walls.
        EXPECT_FLOAT_EQ(view.Radius, 3.0f - player_camera_system::wall_clearance);
        EXPECT_FLOAT_EQ(view.Eye.z, 3.0f - player_camera_system::wall_clearance) << "the eye is placed at once";
        EXPECT_TRUE(Get<mesh>(blue).Active);
        EXPECT_TRUE(Get<mesh>(red).Active);
    }

    struct refusal_case
    {
        // The function turns a fresh, switchable scene into one where switching is refused. It
        // runs after the entities exist, as it needs their indices.
        const char* name;
        std::function<void(u32 red, u32 crate)> set_up;
    };

    TEST_F(abilities, SwitchingIsRefusedWhileAimingFallingWithACrateInACinematicOrPaused)
    {
        const refusal_case cases[] = {
            {"aiming", [this](u32 red, u32) { Get<player_controller>(red).PlayerFPSStatus = true; }},
            {"falling with a crate",
             [this](u32 red, u32 crate) {
                 // Holding alone does not refuse a switch, since the crate is then simply put
                 // down. It is the fall that stops the crate from being let go.
                 Get<player_interaction>(red) = {crate, true};
                 Get<rigidbody>(red).Velocity.y = -1.0f;
             }},
            {"a cinematic rides", [this](u32, u32) { world.players_may_toggle = false; }},
            {"paused", [this](u32, u32) { world.paused = true; }},
        };
        for (const refusal_case& c : cases)
        {
            // These two flags belong to the world and outlast a row, while the units are made anew
            // each time. A row that changed one would otherwise refuse the rows after it for the
            // wrong reason.
            world.paused = false;
            world.players_may_toggle = true;
            const u32 red = RedUnit(V(0, 0, 0));
            const u32 blue = BlueUnit(V(4, 0, 0));
            Control(blue, false);
            const u32 crate = Crate(V(0, 0, -1.5f));
            c.set_up(red, crate);
            Run<Toggle_Players>();
            EXPECT_TRUE(Controlled(red)) << c.name;
            // A refusal must leave both units as they were; taking control from one without giving
            // it to the other would fail here or in the line above.
            EXPECT_FALSE(Controlled(blue)) << c.name;
            Remove(red);
            Remove(blue);
            Remove(crate);
        }
    }

    TEST_F(abilities, SwitchingPutsTheHeldCrateDownWhereItIs)
    {
        const u32 red = RedUnit(V(0, 0, 0));
        const u32 blue = BlueUnit(V(4, 0, 0));
        Control(blue, false);
        const u32 crate = Crate(V(0, 0, -1.5f));
        Run<Lift_Action>();
        // The crate is moving when control changes. The switch has to stop it as putting it down
        // does, since nobody drags it afterwards.
        Get<rigidforce>(crate).Moment = V(2, 0, 2);
        Run<Toggle_Players>();
        EXPECT_TRUE(Controlled(blue));
        EXPECT_FALSE(Get<player_interaction>(red).PushingOrPulling);
        EXPECT_EQ(Get<player_interaction>(red).InteractableID, player_interaction::no_interactable);
        EXPECT_EQ(Get<rigidforce>(crate).Moment.x, 0.0f);
    }

    // ---- the pause ----------------------------------------------------------------------------

    TEST_F(abilities, NothingMovesWhilePaused)
    {
        const u32 red = RedUnit(V(0, 0, 0));
        const u32 blue = BlueUnit(V(4, 0, 0));
        // Wide ground under both units, so the jump cannot fail for want of something to stand on.
        GroundUnder(V(0, 0, 0), 0.0f, V(10, 0.5f, 10));
        const u32 crate = Crate(V(0, 0, -1.5f));
        const u32 aim = Create<mesh, crosshair>();
        Get<mesh>(aim).Active = false;
        Control(blue, false);
        auto& axes = world.input_manager.gamepad->axes;
        // Input that would move the unit and turn the camera if the pause were not respected; the
        // same goes for the cursor below.
        axes = {1, -1, 1, 1, 0, 0};
        world.input_manager.mouse->current_cursor = {50, 50};
        world.paused = true;

        // Wrapped as functions so that actions of different types can share one list and be run
        // twice in the same order.
        const std::function<void()> actions[] = {
            [&] { Run<Keyboard_EntityMovement_Forward>(); }, [&] { Run<Keyboard_EntityMovement_Backwards>(); },
            [&] { Run<Keyboard_EntityMovement_Left>(); },    [&] { Run<Keyboard_EntityMovement_Right>(); },
            [&] { Run<Gamepad_EntityMovement>(); },          [&] { Run<Mouse_Camera_Rotate>(); },
            [&] { Run<Gamepad_Camera_Rotate>(); },           [&] { Run<Jump_Action>(); },
            [&] { Run<Lift_Action>(); },                     [&] { Run<PushPull_Action>(); },
            [&] { Run<Enable_FPS_Action>(); },               [&] { Run<Toggle_Players>(); },
        };
        // The first round finds a free crate within reach, the second a crate in hand, so that
        // lifting, dragging and walking are tried in both states.
        for (int round = 0; round < 2; ++round)
        {
            for (const auto& action : actions) action();
            // Second round: while holding the crate and on the blue unit.
            world.paused = false;
            // The only action that runs unpaused. It gives the second round its held crate, which
            // the paused Lift there must not put down.
            if (round == 0) Run<Lift_Action>();
            world.paused = true;
        }
        const Vector3f& m = Get<rigidforce>(red).Moment;
        EXPECT_TRUE(m.x == 0.0f && m.y == 0.0f && m.z == 0.0f);
        EXPECT_EQ(Get<rigidforce>(crate).Moment.z, 0.0f);
        // The camera's angles must still be the ones it started with, in spite of the stick and
        // cursor input set above.
        EXPECT_EQ(Get<camera>(red).Azimuth, 0.0f);
        EXPECT_EQ(Get<camera>(red).Theta, 90.0f);
        EXPECT_TRUE(Controlled(red));
        EXPECT_FALSE(Get<player_controller>(red).PlayerFPSStatus);
        EXPECT_FALSE(Get<mesh>(aim).Active);
        EXPECT_EQ(Get<player_interaction>(red).InteractableID, crate) << "grabbed only in the unpaused moment";
    }
}
