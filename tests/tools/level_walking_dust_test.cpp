// Each level as committed, each unit walked with the W key as the input manager calls its
// action: dust puffs from under the walking unit's own feet, and stops soon after it stands.
#include "loaded_level.h"

#include "components/collision.h"
#include "components/particles.h"
#include "components/player.h"
#include "components/rendering.h"
#include "components/spatial.h"
#include "systems/particle_system.h"
#include "systems/player_movement_actions.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
    using namespace corvane;

    struct walking_dust : ::testing::TestWithParam<const char*>, tools_test::loaded_level
    {
        walking_dust() : loaded_level(GetParam(), 1.0f / 30.0f)
        {
            world->system_manager.RegisterSystem<particle_system>(*world, world->component_manager);
            // Registered after the load: the particles' archetype is looked up as a load does.
            world->particle_manager.FindParticleArchetype();
        }

        void Control(u32 unit, bool on)
        {
            Get<player_controller>(unit).PlayerActiveStatus = on;
            Get<camera>(unit).Active = on;
        }
    };

    TEST_P(walking_dust, AWalkingUnitPuffsDustFromUnderItsFeet)
    {
        const u32 jumper = Named("Jump Unit");
        const u32 pusher = Named("Push Unit");
        RunFrames(30); // the units come to rest on the floor
        for (const u32 unit : {jumper, pusher})
        {
            SCOPED_TRACE(unit == jumper ? "Jump Unit" : "Push Unit");
            Control(jumper, unit == jumper);
            Control(pusher, unit == pusher);
            const particle_emitter& dust = Get<particle_emitter>(unit);
            EXPECT_EQ(dust.ParticleTextureName, "Dust");
            ASSERT_TRUE(dust.Particles.empty()) << "dust before a step";

            RunFrames<Keyboard_EntityMovement_Forward>(10);
            ASSERT_FALSE(dust.Particles.empty()) << "no dust while walking";
            const Vector3f at = Get<transform>(unit).Position;
            const boundingbox& box = Get<boundingbox>(unit);
            for (const u32 puff : dust.Particles)
            {
                const Vector3f p = Get<transform>(puff).Position;
                EXPECT_NEAR(p.y, at.y + box.MinPoint.y, 0.5f) << "a puff " << p.y - at.y << " above the unit's middle, not at its feet";
                EXPECT_NEAR(p.x, at.x, 1.5f);
                EXPECT_NEAR(p.z, at.z, 1.5f);
            }

            // Half a second after the last step no new puff comes; the last ones fade within a second.
            RunFrames(60);
            EXPECT_TRUE(dust.Particles.empty()) << dust.Particles.size() << " puffs still there two seconds after the unit stood";
        }
    }

    INSTANTIATE_TEST_SUITE_P(Levels, walking_dust, ::testing::Values("LevelOne", "LevelTwo", "LevelThree"),
                             [](const auto& info) { return std::string(info.param); });
}
