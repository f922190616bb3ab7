// The first level as committed, its blue unit walked with the D key through the game's bindings
// and input update: a tap within one slow frame, and a hold over a few of them, walk as far as
// they do at sixty frames a second.
#include "loaded_level.h"

#include "app/action_registration.h"
#include "components/physics.h"
#include "components/spatial.h"
#include "platform/key_play.h"

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <cmath>

namespace
{
    using namespace corvane;

    struct level_one_key_walk : ::testing::Test, tools_test::loaded_level
    {
        level_one_key_walk() : loaded_level("LevelOne", 1.0f / 60.0f)
        {
            RegisterInputActions(*world);
            RunFrames<>(300); // everything lands
            unit = Named("Jump Unit");
            start = Get<transform>(unit).Position;
        }

        // From the unit's place at the start, with the open floor to its right.
        f32 Walked(f64 rate, f64 seconds)
        {
            Get<transform>(unit).Position = start;
            Get<rigidforce>(unit).Moment = {};
            const f64 pressed = 2.03 / rate;
            test::PlayKey(*world, {GLFW_KEY_D, pressed, pressed + seconds}, 1.0 / rate, 2.0, [&] { world->system_manager.OnUpdate.Fire(); });
            const Vector3f& at = Get<transform>(unit).Position;
            return std::hypot(at.x - start.x, at.z - start.z);
        }

        u32 unit = 0;
        Vector3f start;
    };

    TEST_F(level_one_key_walk, ATapWithinASlowFrameAndAHoldOverSlowFramesWalkAsFarAsAtSixty)
    {
        const struct
        {
            const char* name;
            f64 seconds;
            f32 tolerance;
        } plays[] = {{"a tap of 0.3 s", 0.3, 0.2f}, {"a hold of 1 s", 1.0, 0.15f}};
        for (const auto& play : plays)
        {
            const f32 at_sixty = Walked(60.0, play.seconds);
            EXPECT_GT(at_sixty, 2.0f * play.seconds) << play.name << " at 60 frames a second: the way is clear";
            const f32 slow = Walked(0.7, play.seconds);
            EXPECT_NEAR(slow, at_sixty, play.tolerance * at_sixty) << play.name << " at 0.7 frames a second";
        }
    }
}
