/*
 * Steps the physics system over a small world and checks what one or more updates do to force,
 * momentum, position, yaw, tree leaves and events. The fixture adds both systems and an event
 * counter to the shared test world. A test makes a body, writes its starting state straight into
 * the components, calls Step and reads the components back. The frame length comes from the
 * world's frame clock, so a test that wants another length sets it before stepping. Frame
 * splitting, damping and the yaw of a direction are also checked by calling their functions
 * directly.
 */
#include "physics_world.h"
#include "renderer/debug_system.h"
#include "systems/direction_angles.h"
#include "systems/physics_system.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <vector>

namespace
{
    using namespace corvane;
    using test::V;

    // The frame length the fixture sets. Expected values are written in terms of it: a momentum of
    // 2 on a mass of 1 moves a body 2/60 = 0.0333 in one step.
    constexpr f32 frame = 1.0f / 60.0f;

    // Counts the rest and falling events per entity.
    struct event_counter
    {
        // Keyed by the entity's GlobalIndex. Reading an entity that raised nothing inserts a zero,
        // so a test can compare a missing count with 0 directly.
        std::map<u32, int> statics;
        std::map<u32, int> falls;
        void OnStatic(component::entity& e) { ++statics[e.GlobalIndex]; }
        void OnFalling(component::entity& e) { ++falls[e.GlobalIndex]; }
    };

    struct physics_fixture : test::physics_world
    {
        physics_fixture()
        {
            // Turning a unit needs this system in the world: the facing test that leaves it out
            // expects the yaw to stay at 0.
            debug = world.system_manager.RegisterSystem<debug_system>(world, world.component_manager);
            system = world.system_manager.RegisterSystem<physics_system>(world, world.component_manager);
            // The counter can be subscribed here although it is declared last in the class,
            // because all members are built before the constructor's body runs.
            world.event_manager.Subscribe<physics_system::Event_OnStatic, event_counter, &event_counter::OnStatic>(events);
            world.event_manager.Subscribe<physics_system::Event_OnFalling, event_counter, &event_counter::OnFalling>(events);
            world.frame_clock.dt = frame;
        }

        // A body with mass m, velocity output and the given extra components.
        template <typename... T>
        u32 Body(f32 m, Vector3f position = {})
        {
            const u32 index = Create<transform, rigidforce, rigidbody, mass, T...>();
            Get<transform>(index).Position = position;
            // The second value is the reciprocal of the mass, 0.5 for a mass of 2. A mass of 0
            // gets a reciprocal of 0, which avoids a division by zero and marks a body that
            // momentum cannot move.
            Get<mass>(index) = {m, m != 0.0f ? 1.0f / m : 0.0f};
            return index;
        }

        void Step(int frames = 1)
        {
            // One call of OnUpdate is one frame of the clock's current length. The system may
            // split a long frame into several steps of its own, so frames here need not equal
            // integration steps.
            for (int i = 0; i < frames; ++i) system->OnUpdate();
        }

        debug_system* debug = nullptr;
        physics_system* system = nullptr;
        event_counter events;
    };

    TEST_F(physics_fixture, GravityPausesOneStepAfterARestAndResumes)
    {
        const u32 body = Body(2.0f);
        auto& force = Get<rigidforce>(body);
        // The state of a body that has just been at rest. The first step must add no gravity but
        // switch the flag back on, and only the second step may pull.
        force.GravityActive = false;
        Step();
        EXPECT_EQ(force.Force.y, 0.0f);
        EXPECT_TRUE(force.GravityActive);
        Step();
        // Mass times gravity times frame length, for one step's worth only: the paused step must
        // have added nothing.
        EXPECT_FLOAT_EQ(force.Force.y, 2.0f * physics_system::gravity * frame) << "before the dead zone";
    }

    TEST_F(physics_fixture, GravitySkipsStaticAndUnaffectedBodies)
    {
        const u32 still = Body(0.0f);
        const u32 floating = Body(2.0f);
        // The flag is switched on for both bodies so that only the zero mass and the cleared
        // GravityAffected can hold them still. Without it the first step would be a pause anyway
        // and prove little.
        Get<rigidforce>(still).GravityActive = true;
        Get<rigidforce>(floating).GravityActive = true;
        Get<rigidforce>(floating).GravityAffected = false;
        Step(10);
        EXPECT_EQ(Get<transform>(still).Position, V(0, 0, 0));
        EXPECT_EQ(Get<transform>(floating).Position, V(0, 0, 0));
    }

    struct dead_zone_case
    {
        // One row gives the force and momentum before a single step and what both must be after
        // it.
        const char* name;
        Vector3f force;
        Vector3f moment;
        Vector3f force_after;
        Vector3f moment_after;
    };

    // The second row also fixes the order of work. A force of 0.5 on a mass of 1 leaves a momentum
    // of 0.5/60 = 0.0083, far below the 0.3 that the third row sees cleared, so small momentum has
    // to be cleared before the force is added to it.
    TEST_F(physics_fixture, DeadZoneClearsSmallForcesAndMomenta)
    {
        // No friction, no gravity: what survives the dead zone is integrated unchanged.
        const dead_zone_case cases[] = {
            {"small force", V(0.4f, -0.49f, 0), V(0, 0, 0), V(0, 0, 0), V(0, 0, 0)},
            {"force at the threshold survives", V(0.5f, 0, 0), V(0, 0, 0), V(0.5f, 0, 0), V(0.5f * frame, 0, 0)},
            {"small momentum", V(0, 0, 0), V(0.3f, 0, -0.2f), V(0, 0, 0), V(0, 0, 0)},
            {"large momentum is kept", V(0, 0, 0), V(0, 3, 0), V(0, 0, 0), V(0, 3, 0)},
        };
        for (const dead_zone_case& c : cases)
        {
            const u32 body = Body(1.0f);
            auto& force = Get<rigidforce>(body);
            force.GravityAffected = false;
            force.Force = c.force;
            force.Moment = c.moment;
            Step();
            EXPECT_EQ(force.Force, c.force_after) << c.name;
            EXPECT_NEAR(force.Moment.x, c.moment_after.x, 1e-6f) << c.name;
            EXPECT_NEAR(force.Moment.y, c.moment_after.y, 1e-6f) << c.name;
            EXPECT_NEAR(force.Moment.z, c.moment_after.z, 1e-6f) << c.name;
            // Removed so that the next row steps a world holding just its own body.
            Delete(body);
        }
    }

    TEST_F(physics_fixture, MomentumAndVelocityAreClamped)
    {
        const u32 body = Body(1.0f);
        auto& force = Get<rigidforce>(body);
        force.GravityAffected = false;
        force.Moment = V(-30, 30, 10);
        Step();
        // The limits differ by axis and direction: -30 along x is cut to -10, 30 along y to 25,
        // and 10 along z passes unchanged.
        EXPECT_EQ(force.Moment, V(-10, 25, 10));
        EXPECT_EQ(Get<rigidbody>(body).Velocity, V(-physics_system::max_speed, physics_system::max_speed, physics_system::max_speed));
        // The position must advance by the limited velocity, not by the momentum of 25 that is
        // still stored.
        EXPECT_NEAR(Get<transform>(body).Position.y, physics_system::max_speed * frame, 1e-6f);
    }

    TEST_F(physics_fixture, FrictionDecaysMomentumThenTrembles)
    {
        const u32 body = Body(1.0f);
        auto& force = Get<rigidforce>(body);
        force.GravityAffected = false;
        force.DynamicFriction = 6.0f;
        // With the default dead zone the small momentum near the end would be cleared, and the
        // trembling checked below could not be seen.
        force.DeadZone = V(0, 0, 0);
        force.Moment = V(1, 0, 0);
        // Friction takes this much momentum per frame: 6/60 = 0.1, so 1 becomes 0.9 after the
        // first step and gets near zero after about ten.
        const f32 step = 6.0f * frame;
        Step();
        EXPECT_NEAR(force.Moment.x, 1.0f - step, 1e-6f);
        Step(20);
        // Near zero a whole step is still taken off, so the sign can flip: 0.04 becomes -0.06,
        // then 0.04 again. Just the size is bounded, therefore, and the extra step after this must
        // stay inside the same bound.
        EXPECT_LT(std::fabs(force.Moment.x), step);
        Step();
        EXPECT_LT(std::fabs(force.Moment.x), step);
    }

    struct long_frame_case
    {
        const char* name;
        f32 frame;       // one frame of this length...
        int short_steps; // ...moves a body as far as this many frames of the longest step
    };

    // A slow machine's frame covers all of its time, in steps no longer than the longest; only
    // a stall longer than the allowed number of steps loses the rest of its time.
    TEST_F(physics_fixture, LongFrameMovesAsFarAsTheShortFramesItSpans)
    {
        const long_frame_case cases[] = {
            {"a frame at 0.6 frames a second", 1.6f, 16},
            {"the longest single step", physics_system::max_step, 1},
            {"a stall past the most steps a frame takes", 60.0f, static_cast<int>(physics_system::max_steps_per_frame)},
        };
        for (const long_frame_case& c : cases)
        {
            // Falling and sliding along x, under gravity, friction and the speed limit.
            const auto drop = [&](u32 body) {
                // Both runs must start alike. Replacing the whole rigidforce drops the force,
                // momentum and flags left by the first run, and switching GravityActive on lets
                // gravity pull from the first step instead of after a paused one.
                Get<transform>(body).Position = V(0, 100, 0);
                auto& force = Get<rigidforce>(body);
                force = rigidforce{};
                force.GravityActive = true;
                force.DynamicFriction = 2.0f;
                force.Moment = V(8, 0, 0);
            };
            const u32 body = Body(4.0f);

            drop(body);
            world.frame_clock.dt = c.frame;
            Step();
            // Kept as copies, because the same body is dropped again for the second run.
            const Vector3f one_frame = Get<transform>(body).Position;
            const Vector3f one_frame_moment = Get<rigidforce>(body).Moment;

            drop(body);
            world.frame_clock.dt = physics_system::max_step;
            Step(c.short_steps);
            // Compared exactly: both runs should do the same steps of the same length in the same
            // order. A frame of 1.6 seconds taken as 15 or 17 steps would end somewhere else under
            // friction and the speed limit.
            EXPECT_EQ(one_frame, Get<transform>(body).Position) << c.name;
            EXPECT_EQ(one_frame_moment, Get<rigidforce>(body).Moment) << c.name;
            EXPECT_LT(one_frame.y, 100.0f) << c.name << ": it fell";
            Delete(body);
        }
        world.frame_clock.dt = frame;
    }

    // The count is the frame divided by the longest step, rounded up, and the length is the frame
    // divided by that count: 0.25 needs 2.5 steps of 0.1, so it gets 3 of 0.0833. An hour or an
    // infinite frame is cut to the most steps at full length. Zero, negative and NaN frames give
    // one step of length 0, so that no time passes and nothing runs backwards.
    TEST(PhysicsSteps, FrameIsSplitIntoEqualStepsNoLongerThanTheLongest)
    {
        const struct
        {
            f32 frame;
            u32 count;
            f32 length;
        } cases[] = {
            {1.0f / 60.0f, 1, 1.0f / 60.0f},
            {0.1f, 1, 0.1f},
            {0.25f, 3, 0.25f / 3.0f},
            {1.6f, 16, 0.1f},
            {2.0f, 20, 0.1f},
            {3600.0f, physics_system::max_steps_per_frame, physics_system::max_step},
            {0.0f, 1, 0.0f},
            {-0.5f, 1, 0.0f},
            {std::nanf(""), 1, 0.0f},
            {std::numeric_limits<f32>::infinity(), physics_system::max_steps_per_frame, physics_system::max_step},
        };
        for (const auto& c : cases)
        {
            const physics_system::step_plan plan = physics_system::PlanSteps(c.frame);
            EXPECT_EQ(plan.count, c.count) << c.frame;
            EXPECT_FLOAT_EQ(plan.length, c.length) << c.frame;
            // Also catches a NaN length, since a comparison with NaN is false.
            EXPECT_LE(plan.length, physics_system::max_step) << c.frame;
        }
    }

    TEST_F(physics_fixture, ChildWithOffsetMovesItsOffset)
    {
        // For a child that has an offset, the movement goes into the offset relative to its
        // parent, here 2/60 = 0.0333 along x, while the transform written at creation must stay
        // untouched.
        const u32 body = Body<child, offset>(1.0f, V(5, 5, 5));
        Get<rigidforce>(body).GravityAffected = false;
        Get<rigidforce>(body).Moment = V(2, 0, 0);
        Step();
        EXPECT_EQ(Get<transform>(body).Position, V(5, 5, 5));
        EXPECT_NEAR(Get<offset>(body).PositionOffset.x, 2.0f * frame, 1e-6f);
    }

    TEST_F(physics_fixture, ZeroMassGivesZeroVelocity)
    {
        const u32 body = Body(0.0f);
        // A momentum on a massless body must come out as a velocity of exactly zero, not as
        // infinity or NaN from a division by the mass.
        Get<rigidforce>(body).Moment = V(5, 5, 5);
        Step();
        EXPECT_EQ(Get<rigidbody>(body).Velocity, V(0, 0, 0));
        EXPECT_EQ(Get<transform>(body).Position, V(0, 0, 0));
    }

    TEST_F(physics_fixture, LeavesFollowMovingBodiesAndBoxlessBodiesStayOutOfTheTree)
    {
        const u32 boxed = Body<boundingbox>(1.0f);
        Shape(boxed, V(0, 0, 0), V(0.5f, 0.5f, 0.5f));
        const u32 boxless = Body(1.0f);
        Step(); // the first step gives the new boxed body its leaf
        ASSERT_NE(world.tree.LeafOf(boxed), aabb_tree::null_node);
        EXPECT_EQ(world.tree.LeafOf(boxless), aabb_tree::null_node);

        Get<rigidforce>(boxed).GravityAffected = false;
        Get<rigidforce>(boxed).Moment = V(2.5f, 0, 0);
        Step(30);
        // The leaf's box may be larger than the body's own, so it is only asked to reach at least
        // 0.5 to either side of the new position. The single leaf counted afterwards shows that
        // following a body does not add leaves.
        const auto& fat = world.tree.Node(world.tree.LeafOf(boxed)).fat;
        EXPECT_LE(fat.min.x, Get<transform>(boxed).Position.x - 0.5f);
        EXPECT_GE(fat.max.x, Get<transform>(boxed).Position.x + 0.5f);
        EXPECT_EQ(world.tree.LeafCount(), 1u);
    }

    TEST_F(physics_fixture, LandingSetsTheGroundFlagAndPuffsDust)
    {
        const u32 unit = Body<player_controller, particle_emitter>(1.0f);
        auto& control = Get<player_controller>(unit);
        // A landing is the pair of an airborne flag here and gravity switched off by contact. The
        // step must turn that into the ground flag and start the emitter.
        control.PlayerOnGroundStatus = false;
        Get<rigidforce>(unit).GravityActive = false; // the collision system saw it land
        Step();
        EXPECT_TRUE(control.PlayerOnGroundStatus);
        EXPECT_EQ(Get<particle_emitter>(unit).EmitterLifetime, physics_system::landing_puff);

        // Standing on the ground again is no landing.
        Get<particle_emitter>(unit).EmitterLifetime = 0.0f;
        // Set again because a step switches gravity back on. The ground flag is now already true,
        // so the same contact must leave the emitter's lifetime at 0.
        Get<rigidforce>(unit).GravityActive = false;
        Step();
        EXPECT_EQ(Get<particle_emitter>(unit).EmitterLifetime, 0.0f);
    }

    // ---- facing and state events ------------------------------------------------------------

    struct player_fixture : physics_fixture
    {
        player_fixture()
        {
            // Gravity is off so that the momentum a test pushes is the only thing that moves the
            // unit or counts as a fall.
            unit = Body<player_controller, rotation>(1.0f);
            Get<rigidforce>(unit).GravityAffected = false;
            // Stands in for real input. The lambda reads the member at each call, so a test may
            // change it between steps.
            system->steering_held = [this] { return steering; };
        }

        // Replaces the momentum instead of adding to it, so pushing every frame holds a constant
        // direction.
        void Push(Vector3f moment) { Get<rigidforce>(unit).Moment = moment; }

        u32 unit = 0;
        bool steering = true;
    };

    TEST_F(player_fixture, MovingAlongXTurnsTheYawTo270)
    {
        for (int i = 0; i < 120; ++i)
        {
            Push(V(5, 0, 0));
            Step();
        }
        // A direction along +x has a yaw of -90, which is kept as 270 in the range 0 to 360.
        // Turning stops inside the dead band, so the yaw need not hit 270 exactly.
        EXPECT_NEAR(Get<rotation>(unit).Rotation.y, 270.0f, physics_system::turn_dead_band);
        EXPECT_GE(Get<rotation>(unit).Rotation.y, 0.0f);
        EXPECT_LE(Get<rotation>(unit).Rotation.y, 360.0f);
    }

    // At ten frames a second one step turns 36 degrees, far more than the dead band: the yaw
    // must come to rest on the direction of travel instead of swinging about it.
    TEST_F(player_fixture, AtSlowFramesTheYawSettlesOnTheDirection)
    {
        world.frame_clock.dt = 0.1f;
        std::vector<f32> yaws;
        for (int i = 0; i < 20; ++i)
        {
            Push(V(5, 0, 0));
            Step();
            yaws.push_back(Get<rotation>(unit).Rotation.y);
        }
        // The first fifteen frames are free for the turn itself. Five settled frames in a row rule
        // out a yaw that merely passes 270 while swinging.
        for (std::size_t i = yaws.size() - 5; i < yaws.size(); ++i) EXPECT_NEAR(yaws[i], 270.0f, physics_system::turn_dead_band) << "frame " << i;
    }

    TEST_F(player_fixture, TurnTakesTheShorterWay)
    {
        Get<rotation>(unit).Rotation.y = 350.0f;
        Push(V(0, 0, -5)); // toward -z: yaw 0
        Step();
        const f32 yaw = Get<rotation>(unit).Rotation.y;
        // From 350 to 0 is 10 degrees upwards through 360 and 350 degrees downwards. After one
        // step the yaw is either still above 350 or has wrapped to a small value; anything between
        // means it turned the long way.
        EXPECT_TRUE(yaw > 350.0f || yaw < 5.0f) << yaw;
    }

    struct no_turn_case
    {
        // Each row takes away one thing that turning needs and leaves the other two in place.
        const char* name;
        bool steering;
        bool dragging;
        bool debug_system_present;
    };

    TEST(PhysicsFacing, NoTurnWithoutSteeringWhileDraggingOrWithoutAFrame)
    {
        const no_turn_case cases[] = {
            {"no key or stick held", false, false, true},
            {"pushing or pulling", true, true, true},
            {"no debug system to give the frame", true, false, false},
        };
        for (const no_turn_case& c : cases)
        {
            // A world of its own for each row, since the fixture registers a debug system in every
            // case.
            auto world = std::make_unique<coordinator::instance>();
            world->component_manager.RegisterComponents();
            world->archetype_manager.ThreadFreeList();
            if (c.debug_system_present) world->system_manager.RegisterSystem<debug_system>(*world, world->component_manager);
            auto* physics = world->system_manager.RegisterSystem<physics_system>(*world, world->component_manager);
            physics->steering_held = [&] { return c.steering; };
            world->frame_clock.dt = frame;

            const std::vector<const component::info*> infos{&component::info_v<component::entity>, &component::info_v<transform>,
                &component::info_v<rigidforce>, &component::info_v<rigidbody>, &component::info_v<mass>, &component::info_v<rotation>,
                &component::info_v<player_controller>, &component::info_v<player_interaction>};
            auto* archetype = world->archetype_manager.GetOrCreateArchetype(infos);
            const auto unit = archetype->CreateEntity();
            // The archetype is new and holds one entity, so that entity sits in the first slot of
            // the first pool.
            const vm::PoolDetails row{0, 0};
            archetype->GetComponent<mass>(row) = {1, 1};
            archetype->GetComponent<rigidforce>(row).GravityAffected = false;
            archetype->GetComponent<player_interaction>(row).PushingOrPulling = c.dragging;
            for (int i = 0; i < 30; ++i)
            {
                // The same push that turns a unit to 270 in the test above, so an unchanged yaw is
                // due to the row's condition and not to a lack of movement.
                archetype->GetComponent<rigidforce>(row).Moment = V(5, 0, 0);
                physics->OnUpdate();
            }
            EXPECT_EQ(archetype->GetComponent<rotation>(row).Rotation.y, 0.0f) << c.name;
            (void)unit;
        }
    }

    TEST_F(player_fixture, RestingBodiesRaiseStaticAndTheMovingPlayerRaisesNothingUntilItFalls)
    {
        const u32 crate = Body(2.0f);
        Get<rigidforce>(crate).GravityAffected = false;
        Push(V(5, 0, 0));
        Step(3);
        // The rest event comes once for each step spent at rest, not once on coming to rest.
        EXPECT_EQ(events.statics[crate], 3);
        EXPECT_EQ(events.statics[unit], 0);
        EXPECT_EQ(events.falls[unit], 0);

        // Downward momentum alone makes the fall, since gravity is off for this unit. The sideways
        // part stays, so falling must take priority over walking, which raises nothing.
        Push(V(5, -5, 0));
        Step();
        EXPECT_EQ(events.falls[unit], 1);
        EXPECT_EQ(events.statics[unit], 0);

        // An inactive character is just a body.
        Get<player_controller>(unit).PlayerActiveStatus = false;
        // Nothing here resets the unit's momentum, and still the rest event is expected: the
        // exception for a moving character holds only while it is active.
        Step();
        EXPECT_EQ(events.statics[unit], 1);
    }

    TEST_F(physics_fixture, PausedSystemMovesNothing)
    {
        const u32 body = Body(1.0f);
        Get<rigidforce>(body).Moment = V(3, 0, 0);
        world.SetPaused(true);
        Step(5);
        EXPECT_EQ(Get<transform>(body).Position, V(0, 0, 0));
        world.SetPaused(false);
        // The one step after the pause must move the body, so the five paused ones may neither
        // move it nor use up its momentum.
        Step();
        EXPECT_GT(Get<transform>(body).Position.x, 0.0f);
    }

    // ---- helpers ------------------------------------------------------------------------------

    struct angle_case
    {
        Vector3f direction;
        f32 yaw;
    };

    TEST(PhysicsMath, YawOfADirection)
    {
        auto world = std::make_unique<coordinator::instance>();
        const debug_system frame_holder{*world};
        // Yaw is 0 toward -z and grows toward -x. The zero vector has no direction and must give 0
        // without a NaN in any angle.
        const angle_case cases[] = {{V(0, 0, -1), 0.0f}, {V(-1, 0, 0), 90.0f}, {V(1, 0, 0), -90.0f}, {V(0, 0, 1), -180.0f}, {V(0, 0, 0), 0.0f}};
        for (const angle_case& c : cases)
        {
            const Vector3f angles = math::DirectionToEulerDegrees(frame_holder, c.direction);
            EXPECT_NEAR(angles.y, c.yaw, 1e-3f);
            EXPECT_FALSE(std::isnan(angles.x) || std::isnan(angles.y) || std::isnan(angles.z));
        }
    }

    TEST(PhysicsMath, DampMovesTowardZeroAndOvershoots)
    {
        Vector3f v = V(1.0f, -0.05f, 0.0f);
        // Each component moves by the full 0.1 toward zero without stopping there: 1.0 becomes
        // 0.9, and -0.05 becomes 0.05. A component that is exactly zero stays zero. This overshoot
        // is what the friction test sees as trembling.
        physics_system::Damp(v, 0.1f);
        EXPECT_FLOAT_EQ(v.x, 0.9f);
        EXPECT_FLOAT_EQ(v.y, 0.05f);
        EXPECT_EQ(v.z, 0.0f);
    }
}
