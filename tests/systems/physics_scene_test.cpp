// Physics, collision and the tree together, frame by frame, as the main loop runs them.
#include "physics_world.h"
#include "renderer/debug_system.h"
#include "systems/collision_system.h"
#include "systems/physics_system.h"
#include "systems/player_movement_actions.h"
#include "systems/tree_system.h"

#include <gtest/gtest.h>

#include "components/animation.h"
#include "components/rendering.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <string>

namespace
{
    using namespace corvane;
    using test::V;

    constexpr f32 frame = 1.0f / 60.0f;

    struct rest_counter
    {
        std::map<u32, int> statics;
        void OnEvent(component::entity& e) { ++statics[e.GlobalIndex]; }
    };

    struct scene_fixture : test::physics_world
    {
        scene_fixture()
        {
            auto& systems = world.system_manager;
            systems.RegisterSystem<debug_system>(world, world.component_manager);
            systems.RegisterSystem<physics_system>(world, world.component_manager);
            collision = systems.RegisterSystem<collision_system>(world, world.component_manager);
            systems.RegisterSystem<tree_system>(world, world.component_manager);
            world.event_manager.Subscribe<physics_system::Event_OnStatic>(rests);
            world.frame_clock.dt = frame;
        }

        void Load()
        {
            world.system_manager.OnSceneLoadBegin.Fire();
            world.system_manager.OnSceneLoadEnd.Fire();
        }

        void Run(int frames)
        {
            for (int i = 0; i < frames; ++i) world.system_manager.OnUpdate.Fire();
        }

        // Solid scenery: found by movers, never moves.
        u32 Floor(Vector3f position, Vector3f half)
        {
            const u32 index = Create<transform, boundingbox, rigidforce, mass>();
            Shape(index, position, half);
            Get<mass>(index) = {0, 0};
            return index;
        }

        template <typename... T>
        u32 Body(Vector3f position, f32 m, Vector3f half = {0.5f, 0.5f, 0.5f})
        {
            const u32 index = Create<transform, boundingbox, rigidforce, rigidbody, mass, T...>();
            Shape(index, position, half);
            Get<mass>(index) = {m, 1.0f / m};
            Get<rigidforce>(index).CollisionAffected = true;
            return index;
        }

        collision_system* collision = nullptr;
        rest_counter rests;
    };

    // A scene of its own, for comparing runs or trying many starts in one test.
    struct scene_world : scene_fixture
    {
        using scene_fixture::Create;
        using scene_fixture::Get;
        using scene_fixture::Shape;
        using scene_fixture::world;
        void TestBody() override {}
    };

    TEST_F(scene_fixture, BodyFallsOntoTheFloorAndComesToRest)
    {
        Floor(V(0, -0.5f, 0), V(10, 0.5f, 10));
        const u32 crate = Body(V(0, 3, 0), 4.0f);
        Load();

        Run(240);
        const f32 resting = Get<transform>(crate).Position.y;
        EXPECT_NEAR(resting, 0.5f, 0.02f);
        EXPECT_LT(Get<rigidbody>(crate).Velocity.y, 0.05f);

        const int before = rests.statics[crate];
        Run(120);
        EXPECT_NEAR(Get<transform>(crate).Position.y, 0.5f, 0.02f) << "it stays there";
        EXPECT_EQ(rests.statics[crate] - before, 120) << "resting raises the rest event every frame";
        EXPECT_TRUE(test::TreeIsConsistent(world.tree));
    }

    TEST_F(scene_fixture, StackedCratesSettle)
    {
        Floor(V(0, -0.5f, 0), V(10, 0.5f, 10));
        const u32 lower = Body(V(0, 1, 0), 4.0f);
        const u32 upper = Body(V(0, 3, 0), 4.0f);
        Load();
        Run(600);
        EXPECT_NEAR(Get<transform>(lower).Position.y, 0.5f, 0.05f);
        EXPECT_NEAR(Get<transform>(upper).Position.y, 1.5f, 0.1f);
        EXPECT_TRUE(std::isfinite(Get<transform>(upper).Position.x));
    }

    TEST_F(scene_fixture, StallFrameDoesNotCarryABodyThroughTheFloor)
    {
        Floor(V(0, -0.5f, 0), V(10, 0.5f, 10));
        const u32 crate = Body(V(0, 0.6f, 0), 4.0f);
        Get<rigidforce>(crate).Moment = V(0, -25, 0);
        Load();
        world.frame_clock.dt = 3.0f; // the first frame covers start-up
        Run(1);
        world.frame_clock.dt = frame;
        Run(60);
        EXPECT_GT(Get<transform>(crate).Position.y, 0.4f);
    }

    TEST_F(scene_fixture, JumpWhileStillSunkIntoTheFloorLeavesIt)
    {
        Floor(V(0, -0.5f, 0), V(10, 0.5f, 10));
        // Sunk 0.1 into the floor, deeper than one frame's climb at full speed.
        const u32 unit = Body<player_controller>(V(0, 0.4f, 0), 4.0f);
        Load();
        Get<rigidforce>(unit).GravityActive = true;

        // What the jump action does.
        auto& control = Get<player_controller>(unit);
        control.PlayerOnGroundStatus = false;
        Get<rigidforce>(unit).Moment.y = 6.0f * 2.0f / 0.3f;
        Run(10);
        EXPECT_GT(Get<transform>(unit).Position.y, 0.8f);
        EXPECT_FALSE(control.PlayerOnGroundStatus) << "it has not landed again yet";

        Run(300);
        EXPECT_NEAR(Get<transform>(unit).Position.y, 0.5f, 0.02f);
        EXPECT_TRUE(control.PlayerOnGroundStatus);
    }

    TEST_F(scene_fixture, UnitWalksUpARamp)
    {
        Floor(V(0, -0.5f, 0), V(20, 0.5f, 20));
        // Rises toward +z, from the floor at z = 2 to a height of 2 at z = 6.
        const u32 ramp = Create<transform, boundingbox, rigidforce, mass, slope>();
        Shape(ramp, V(0, 1, 4), V(2, 1, 2));
        Get<mass>(ramp) = {0, 0};
        Get<slope>(ramp).North = true;

        const u32 unit = Body(V(0, 0.5f, 0), 4.0f);
        Get<rigidforce>(unit).DynamicFriction = 0.0f;
        Load();

        f32 highest = 0.0f;
        for (int i = 0; i < 240; ++i)
        {
            Get<rigidforce>(unit).Moment.z = 12.0f; // walking toward +z
            Run(1);
            highest = std::max(highest, Get<transform>(unit).Position.y);
        }
        EXPECT_GT(Get<transform>(unit).Position.z, 3.5f);
        EXPECT_GT(highest, 1.5f) << "it climbed the ramp";
        EXPECT_TRUE(std::isfinite(Get<transform>(unit).Position.y));
    }

    TEST(PhysicsSceneSteps, BodyDroppedInOneLongFrameLandsAsInTheShortFramesItSpans)
    {
        // 1.6 s is a frame at 0.6 frames a second: sixteen of the longest steps.
        const auto drop = [](f32 frame_length, int frames) {
            scene_world scene;
            scene.Floor(V(0, -0.5f, 0), V(10, 0.5f, 10));
            const u32 crate = scene.Body(V(0, 3, 0), 4.0f);
            scene.Load();
            scene.world.frame_clock.dt = frame_length;
            scene.Run(frames);
            return scene.Get<transform>(crate).Position;
        };
        const Vector3f one_long_frame = drop(1.6f, 1);
        EXPECT_EQ(one_long_frame, drop(physics_system::max_step, 16));
        EXPECT_NEAR(one_long_frame.y, 0.5f, 0.02f) << "it fell the whole way and landed on the floor";
    }

    struct landing_case
    {
        const char* name;
        Vector3f surface_half; // of the static box the unit lands on, its top at 0
        f32 overhang;          // how far the unit's centre lies past the box's edge along z
        f32 frame_length;
    };

    // A unit 1 x 2 x 1 falling at full speed onto thin static boxes lands and stays where it
    // landed, however deep its last step takes it in: the starts spread the landing over one
    // step's travel.
    TEST(PhysicsSceneLanding, UnitLandingOnAThinBoxStaysOnIt)
    {
        const landing_case cases[] = {
            {"platform 0.5 thick, its middle 0.1 inside its edge", V(1.5f, 0.25f, 1.5f), -0.1f, 1.0f / 60.0f},
            {"platform 0.5 thick, its middle, in long frames", V(1.5f, 0.25f, 1.5f), -1.5f, physics_system::max_step},
            {"floor 0.2 thick", V(5, 0.1f, 5), -5.0f, 1.0f / 60.0f},
        };
        constexpr int starts = 24;
        for (const landing_case& c : cases)
        {
            const f32 travel = physics_system::max_speed * c.frame_length;
            for (int start_index = 0; start_index < starts; ++start_index)
            {
                scene_world scene;
                scene.Floor(V(0, -c.surface_half.y, 0), c.surface_half);
                const Vector3f start = V(0, 2.0f + travel * start_index / starts, c.surface_half.z + c.overhang);
                const u32 unit = scene.Body<player_controller>(start, 4.0f, V(0.5f, 1, 0.5f));
                scene.Get<rigidforce>(unit).Moment.y = -physics_system::max_moment_y;
                scene.Load();
                scene.world.frame_clock.dt = c.frame_length;
                scene.Run(static_cast<int>(2.0f / c.frame_length));

                const Vector3f at = scene.Get<transform>(unit).Position;
                EXPECT_NEAR(at.x, start.x, 1e-4f) << c.name << ", start " << start_index;
                EXPECT_NEAR(at.z, start.z, 1e-4f) << c.name << ", start " << start_index;
                EXPECT_NEAR(at.y, 1.0f, 0.02f) << c.name << ", start " << start_index << ": standing on the top";
            }
        }
    }

    // A unit stands on a box only with its middle over the box's top: one landing with its
    // middle past the edge, however little of its box is over the top, slips off over the edge
    // and falls to the floor below, clear of the box's side.
    TEST(PhysicsSceneLanding, UnitWithItsMiddlePastTheEdgeSlipsOffIt)
    {
        const landing_case cases[] = {
            {"platform 0.5 thick, the unit's middle 0.1 past its edge", V(1.5f, 0.25f, 1.5f), 0.1f, 1.0f / 60.0f},
            {"platform 0.5 thick, the unit's middle 0.4 past its edge", V(1.5f, 0.25f, 1.5f), 0.4f, 1.0f / 60.0f},
            {"platform 0.5 thick, the unit's middle 0.1 past its edge, in long frames", V(1.5f, 0.25f, 1.5f), 0.1f, physics_system::max_step},
        };
        constexpr f32 floor_top = -3.0f;
        for (const landing_case& c : cases)
        {
            scene_world scene;
            scene.Floor(V(0, -c.surface_half.y, 0), c.surface_half);
            scene.Floor(V(0, floor_top - 0.5f, 0), V(10, 0.5f, 10));
            const Vector3f start = V(0, 2.0f, c.surface_half.z + c.overhang);
            const u32 unit = scene.Body<player_controller>(start, 4.0f, V(0.5f, 1, 0.5f));
            scene.Get<rigidforce>(unit).Moment.y = -physics_system::max_moment_y;
            scene.Load();
            scene.world.frame_clock.dt = c.frame_length;
            scene.Run(static_cast<int>(3.0f / c.frame_length));

            const Vector3f at = scene.Get<transform>(unit).Position;
            EXPECT_NEAR(at.y, floor_top + 1.0f, 0.02f) << c.name << ": on the floor below";
            EXPECT_GE(at.z, c.surface_half.z + 0.5f) << c.name << ": clear of the platform's side";
            EXPECT_LT(at.z, c.surface_half.z + 0.6f) << c.name << ": pushed no further than off the edge";
        }
    }

    // Across the seam of two tops side by side, a unit rests on the one under its middle and
    // is not pushed back by the edge of the other, so it can step from one onto the other; a
    // unit walking over the seam at a steady speed keeps its height and its pace.
    TEST(PhysicsSceneLanding, UnitAcrossTheSeamOfTwoTopsStandsOnTheOneUnderItsMiddle)
    {
        const Vector3f half = V(1.5f, 0.25f, 1.5f); // the tops meet at z = 1.5
        const auto unit_on_two_tops = [&](scene_world& scene, f32 z) {
            scene.Floor(V(0, -half.y, 0), half);
            scene.Floor(V(0, -half.y, 2 * half.z), half);
            return scene.Body<player_controller>(V(0, 1.0f + collision_system::separation_slack, z), 4.0f, V(0.5f, 1, 0.5f));
        };
        const f32 spots[] = {1.2f, 1.4f, 1.6f, 1.8f};
        for (const f32 z : spots)
        {
            scene_world scene;
            const u32 unit = unit_on_two_tops(scene, z);
            scene.Load();
            scene.world.frame_clock.dt = 1.0f / 60.0f;
            scene.Run(60);
            const Vector3f at = scene.Get<transform>(unit).Position;
            EXPECT_NEAR(at.z, z, 1e-4f) << "standing with its middle at " << z;
            EXPECT_NEAR(at.y, 1.0f, 0.02f) << "standing with its middle at " << z;
        }

        scene_world scene;
        const u32 unit = unit_on_two_tops(scene, 0.5f);
        scene.Get<rigidforce>(unit).DynamicFriction = 0.0f;
        scene.Get<rigidforce>(unit).Moment.z = 4.0f; // a unit a second toward the seam
        scene.Load();
        scene.world.frame_clock.dt = 1.0f / 60.0f;
        scene.Run(120);
        const Vector3f at = scene.Get<transform>(unit).Position;
        EXPECT_NEAR(at.z, 2.5f, 0.05f) << "it walked on over the seam";
        EXPECT_NEAR(at.y, 1.0f, 0.02f);
    }

    struct jump_case
    {
        const char* name;
        bool on_crate; // a crate is a dynamic body: the unit stands on it, it stands on the floor
        bool uphill;   // walking up a ramp
    };

    // The jump action runs between the physics step and the contact pass, so on some frames of
    // a rest the unit still touches what it stands on when the contacts see its jump. The jump
    // must leave the ground on every frame, must not count as a landing, and must not carry off
    // what the unit stood on.
    TEST(PhysicsSceneJump, JumpPressedOnAnyFrameOfARestLeavesTheGround)
    {
        const jump_case cases[] = {
            {"on the floor", false, false},
            {"on a crate", true, false},
            {"walking up a ramp", false, true},
        };
        constexpr f32 jump_moment = 6.0f * 2.0f / 0.3f; // what the jump action sets
        for (const jump_case& c : cases)
        {
            for (int phase = 0; phase < 12; ++phase)
            {
                scene_world scene;
                scene.Floor(V(0, -0.5f, 0), V(20, 0.5f, 20));
                u32 crate = entity::invalid_index;
                if (c.on_crate) crate = scene.Body(V(0, 0.75f, 0), 4.0f, V(0.75f, 0.75f, 0.75f));
                if (c.uphill)
                {
                    // Rises toward +z from the floor at z = 2 to a height of 2 at z = 6.
                    const u32 ramp = scene.Create<transform, boundingbox, rigidforce, mass, slope>();
                    scene.Shape(ramp, V(0, 1, 4), V(2, 1, 2));
                    scene.Get<mass>(ramp) = {0, 0};
                    scene.Get<slope>(ramp).North = true;
                }
                const u32 unit = scene.Body<player_controller>(V(0, c.on_crate ? 2.0f : 0.5f, 0), 4.0f);
                auto& force = scene.Get<rigidforce>(unit);
                auto& control = scene.Get<player_controller>(unit);
                scene.Load();
                const auto walk = [&] {
                    if (c.uphill) force.Moment.z = 12.0f;
                };

                // Up to the middle of the ramp, or at rest, then on into the rest cycle.
                for (int frame = 0; frame < 70 + phase; ++frame)
                {
                    walk();
                    scene.Run(1);
                }
                ASSERT_TRUE(control.PlayerOnGroundStatus) << c.name << ", frame " << phase;
                const f32 before = scene.Get<transform>(unit).Position.y;
                const f32 crate_before = c.on_crate ? scene.Get<transform>(crate).Position.y : 0.0f;

                // The frame of the jump, in the main loop's order.
                walk();
                scene.world.GetSystem<physics_system>()->OnUpdate();
                control.PlayerOnGroundStatus = false;
                force.Moment.y = jump_moment;
                scene.collision->OnUpdate();

                for (int frame = 0; frame < 8; ++frame)
                {
                    walk();
                    scene.Run(1);
                    EXPECT_FALSE(control.PlayerOnGroundStatus) << c.name << ", frame " << phase << ": landed while rising";
                }
                EXPECT_GT(scene.Get<transform>(unit).Position.y, before + 0.3f) << c.name << ", frame " << phase << ": the jump was lost";
                if (c.on_crate)
                    EXPECT_NEAR(scene.Get<transform>(crate).Position.y, crate_before, 0.01f) << c.name << ", frame " << phase << ": the crate went along";
            }
        }
    }

    // A unit walked exactly diagonally into a corner of a ledge that stands on the floor meets
    // both side faces of the ledge alike. It stops against them on the floor, in frames of any
    // length: it neither slips into the ledge, nor is lifted onto its top, nor is thrown down
    // through the floor.
    TEST(PhysicsSceneWalk, UnitWalkedDiagonallyIntoACornerOfALedgeStopsOnTheFloor)
    {
        // The ledge is 4 wide and 2 high, its corner nearest the unit at x = 1, z = -1.
        constexpr f32 corner_x = 1.0f, corner_z = -1.0f;
        constexpr f32 standing_y = 1.0f;
        for (const int frames_a_second : {60, 30, 8, 3})
        {
            scene_world scene;
            scene.Floor(V(0, -0.5f, 0), V(20, 0.5f, 20));
            scene.Floor(V(3, 1, -3), V(2, 1, 2));
            const u32 unit = scene.Body<player_controller>(V(corner_x - 2.5f, standing_y, corner_z + 2.5f), 4.0f, V(0.5f, 1, 0.5f));
            scene.Get<rigidforce>(unit).DynamicFriction = 10.0f;
            scene.Load();
            const f32 frame_length = 1.0f / static_cast<f32>(frames_a_second);
            scene.world.frame_clock.dt = frame_length;
            // The walking force of the game, as much toward +x as toward -z.
            const f32 push = 100.0f * frame_length * std::sqrt(0.5f);
            f32 lowest = standing_y, highest = standing_y;
            for (int i = 0; i < 3 * frames_a_second; ++i)
            {
                scene.Run(1);
                rigidforce& force = scene.Get<rigidforce>(unit);
                force.Moment.x += push;
                force.Moment.z -= push;
                lowest = std::min(lowest, scene.Get<transform>(unit).Position.y);
                highest = std::max(highest, scene.Get<transform>(unit).Position.y);
            }
            const Vector3f at = scene.Get<transform>(unit).Position;
            EXPECT_GT(lowest, standing_y - 0.05f) << frames_a_second << " frames a second: never sinks into the floor";
            EXPECT_LT(highest, standing_y + 0.05f) << frames_a_second << " frames a second: never lifted onto the ledge";
            EXPECT_NEAR(at.x, corner_x - 0.5f, 0.05f) << frames_a_second << " frames a second: stopped against the west face";
            EXPECT_NEAR(at.z, corner_z + 0.5f, 0.05f) << frames_a_second << " frames a second: stopped against the south face";
        }
    }

    // How far a unit of the game's weight, walking force and friction goes on a floor for two
    // seconds of game time of walking forward, the key held on every frame, by where it comes
    // to rest. Its camera stays far behind, so forward stays -z.
    f32 WalkTwoSeconds(int frames_a_second)
    {
        scene_world scene;
        scene.world.system_manager.RegisterSystem<debug_system>(scene.world, scene.world.component_manager);
        scene.Floor(V(0, -0.5f, 0), V(50, 0.5f, 50));
        const u32 unit = scene.Body<rotation, player_controller, camera, animator>(V(0, 1, 20), 4.0f, V(0.5f, 1, 0.5f));
        scene.Get<rigidforce>(unit).DynamicFriction = 10.0f;
        auto& control = scene.Get<player_controller>(unit);
        control.MovementForce = 100.0f;
        control.PlayerActiveStatus = true;
        control.PlayerOnGroundStatus = true;
        auto& view = scene.Get<camera>(unit);
        view.Active = true;
        view.Eye = V(0, 3, 1000);
        scene.Load();
        scene.Run(30); // standing

        const f32 start = scene.Get<transform>(unit).Position.z;
        const f32 frame_length = 1.0f / static_cast<f32>(frames_a_second);
        scene.world.frame_clock.dt = frame_length;
        Keyboard_EntityMovement_Forward forward{scene.world};
        // In the main loop's order: the physics step, then the input actions.
        for (int frame = 0; frame < 2 * frames_a_second; ++frame)
        {
            scene.Run(1);
            forward.OnAction(frame_length);
        }
        scene.Run(3 * frames_a_second);
        EXPECT_NEAR(scene.Get<transform>(unit).Position.y, 1.0f, 0.05f) << frames_a_second << " frames a second: it stays on the floor";
        return start - scene.Get<transform>(unit).Position.z;
    }

    // A walk adds the walking force times the frame time to the momentum, so the same time
    // walking carries a unit as far at any frame rate.
    TEST(PhysicsSceneWalk, TwoSecondsOfWalkingCarryAUnitAsFarAtAnyFrameRate)
    {
        const f32 smooth = WalkTwoSeconds(60);
        EXPECT_GT(smooth, 5.0f) << "it walks at nearly full speed";
        for (const int frames_a_second : {10, 3})
            EXPECT_NEAR(WalkTwoSeconds(frames_a_second), smooth, 0.1f * smooth) << frames_a_second << " frames a second";
    }
}
