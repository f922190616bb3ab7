// The first level as committed, run by the systems that move its bodies.
#include "components/collision.h"
#include "components/core.h"
#include "components/physics.h"
#include "components/spatial.h"
#include "ecs/coordinator.h"
#include "physics_world.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

namespace
{
    using namespace corvane;

    // Loads one level into a fresh world, advances it by firing the world's update event and
    // checks where its bodies end up. Setup happens in the fixture's constructor, so a test body
    // starts with the level just loaded and no frame run. Lookups go by entity name and hand back
    // references into pool storage, through which the tests both read results and place or push a
    // unit. The length of a frame is state shared through the world's frame clock, which the
    // platform test changes while it runs.
    struct level_one : ::testing::Test
    {
        level_one()
        {
            world->component_manager.RegisterComponents();
            world->archetype_manager.ThreadFreeList();
            tools_test::RegisterPhysicsSystems(*world);
            world->scene_manager.ChangeScene("LevelOne");
        }

        // Searches pool 0 of each archetype row by row and returns the first entity whose name
        // matches. The reference points into the pool, so writing through it moves the entity. A
        // missing name records a failure but does not stop the test.
        transform& Place(const std::string& label)
        {
            for (const auto& archetype : world->archetype_manager.Archetypes())
            {
                const vm::instance& pool = archetype->Pool(0);
                for (u32 row = 0; row < pool.RowCount(); ++row)
                {
                    const ::name* found = pool.FindComponent<::name>(row);
                    if (found && found->Name == label) return pool.GetComponent<transform>(row);
                }
            }
            ADD_FAILURE() << "no entity named " << label;
            // Static because the caller gets a reference that must outlive this call.
            static transform none;
            return none;
        }

        // Finds the entity by name first, then its row by comparing transform addresses, as no two
        // rows share one. The entity must have a T. After a failed lookup no address matches, and
        // a placeholder T comes back.
        template <typename T>
        T& Of(const std::string& label)
        {
            const transform& place = Place(label);
            for (const auto& archetype : world->archetype_manager.Archetypes())
            {
                const vm::instance& pool = archetype->Pool(0);
                for (u32 row = 0; row < pool.RowCount(); ++row)
                    if (&pool.GetComponent<transform>(row) == &place) return pool.GetComponent<T>(row);
            }
            static T none;
            return none;
        }

        void Run(int frames)
        {
            for (int i = 0; i < frames; ++i) world->system_manager.OnUpdate.Fire();
        }

        std::unique_ptr<coordinator::instance> world = std::make_unique<coordinator::instance>();
    };

    TEST_F(level_one, CratesAndUnitsRest)
    {
        ASSERT_GT(world->tree.LeafCount(), 10u);
        Run(600);
        // Ground top at 0; crates are 1.5 high, units 2; Crate 4 stands on Crate 1.
        EXPECT_NEAR(Place("Crate 1").Position.y, 0.75f, 0.05f);
        EXPECT_NEAR(Place("Crate 2").Position.y, 0.75f, 0.05f);
        EXPECT_NEAR(Place("Crate 3").Position.y, 0.75f, 0.05f);
        // Positions are centres: 1.5 of crate below plus half of 1.5 gives 2.25. The tolerance is
        // doubled for a body resting on another.
        EXPECT_NEAR(Place("Crate 4").Position.y, 2.25f, 0.1f);
        EXPECT_NEAR(Place("Jump Unit").Position.y, 1.0f, 0.05f);
        EXPECT_NEAR(Place("Push Unit").Position.y, 1.0f, 0.05f);

        // The wider tolerance above would let a slow sink pass, so the second check compares the
        // crate with its own earlier height.
        const f32 settled = Place("Crate 2").Position.y;
        Run(120);
        EXPECT_NEAR(Place("Crate 2").Position.y, settled, 0.01f) << "resting, not sinking or drifting";
    }

    TEST_F(level_one, UnitWalksUpTheRampOntoTheLedge)
    {
        Run(120); // land first
        transform& jumper = Place("Jump Unit");
        jumper.Position = {8, 1, 0.5f};
        rigidforce& push = Of<rigidforce>("Jump Unit");
        for (int i = 0; i < 200; ++i)
        {
            // Set anew before every frame, as a held key would, so the walk does not depend on
            // what a step leaves of the moment.
            push.Moment.z = -12.0f; // walking toward -z, up the ramp
            Run(1);
        }
        EXPECT_LT(jumper.Position.z, -5.5f) << "past the top of the ramp";
        // The ledge's top at 2 plus half the unit's height of 2 gives 3.
        EXPECT_NEAR(jumper.Position.y, 3.0f, 0.1f) << "standing on the ledge, 2 high";
        EXPECT_TRUE(std::isfinite(jumper.Position.x));
    }

    struct platform_landing_case
    {
        const char* name;
        f32 dx; // the unit's centre from the platform's centre
        f32 dz;
        f32 frame_length;
    };

    // The moving platform is a slab 0.5 thick; a unit coming down on it near an edge, or in
    // frames long enough to sink deep into it in one step, lands on it and stays where it
    // landed instead of being thrown off sideways. Nothing drives the platform here.
    TEST_F(level_one, UnitLandingNearAnEdgeOfTheMovingPlatformStaysOnIt)
    {
        const platform_landing_case cases[] = {
            {"0.1 inside the +x edge", 1.4f, 0.0f, 1.0f / 60.0f},
            {"0.1 inside the -x edge", -1.4f, 0.0f, 1.0f / 60.0f},
            {"0.1 inside the +z edge", 0.0f, 1.4f, 1.0f / 60.0f},
            {"0.1 inside the -z edge", 0.0f, -1.4f, 1.0f / 60.0f},
            {"0.2 inside a corner", 1.3f, 1.3f, 1.0f / 60.0f},
            {"0.1 inside the +x edge, in frames of the longest step", 1.4f, 0.0f, physics_system::max_step},
            {"0.1 inside the -z edge, in frames of 1.6 s", 0.0f, -1.4f, 1.6f},
        };
        Run(120); // land first
        const Vector3f platform = Place("Moving Platform").Position;
        const boundingbox& slab = Of<boundingbox>("Moving Platform");
        const f32 top = platform.y + slab.MaxPoint.y;
        transform& jumper = Place("Jump Unit");
        rigidforce& push = Of<rigidforce>("Jump Unit");
        const f32 half_height = Of<boundingbox>("Jump Unit").MaxPoint.y;
        for (const platform_landing_case& c : cases)
        {
            // The unit's underside starts 1.5 above the slab's top.
            const Vector3f start{platform.x + c.dx, top + half_height + 1.5f, platform.z + c.dz};
            jumper.Position = start;
            // The same unit serves all cases, so the motion left by the last landing is
            // overwritten here.
            push.Moment = {0, -physics_system::max_moment_y, 0};
            push.Force = {};
            world->frame_clock.dt = c.frame_length;
            // At least three seconds, in whole frames: 180 at 1/60 s, and 3 / 1.6 = 1.875 rounded
            // up to 2 at 1.6 s.
            Run(static_cast<int>(std::ceil(3.0f / c.frame_length)));

            EXPECT_NEAR(jumper.Position.x, start.x, 1e-3f) << c.name;
            EXPECT_NEAR(jumper.Position.z, start.z, 1e-3f) << c.name;
            EXPECT_NEAR(jumper.Position.y, top + half_height, 0.02f) << c.name << ": standing on the platform";
        }
        world->frame_clock.dt = 1.0f / 60.0f;
    }
}
