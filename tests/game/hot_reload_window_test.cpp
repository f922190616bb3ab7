// Hot reloads in the middle of LevelOne, as the editor's toolbar makes them: the scripts are
// rebuilt from csharp/ and carried into the new assembly, and the level goes on as it was.
// The moving platform keeps its route, the units the checkpoint they reached, the sunk gate
// stays sunk, and a checkpoint reset afterwards still brings the units back to it.
#include "game/played_level.h"

#include "components/player.h"
#include "scripting/host.h"
#include "scripting/scripting_system.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <string>
#include <utility>

namespace
{
    using namespace game_test;

    constexpr f32 frame_time = 1.0f / 30.0f;
    // The platform's round trip, with its waits at both ends, lasts 24 seconds; a little more
    // sees both of its ends.
    constexpr int round_trip_frames = 750;

    struct level_one_reload : played_level<>
    {
        void SetUp() override { ASSERT_TRUE(StartLevel("LevelOne", frame_time)); }

        // The lowest and highest z the platform reaches over a round trip.
        static std::pair<f32, f32> PlatformRoute()
        {
            f32 low = std::numeric_limits<f32>::max(), high = std::numeric_limits<f32>::lowest();
            for (int frame = 0; frame < round_trip_frames; ++frame)
            {
                game->FrameUndrawn();
                const transform* platform = game->PlaceOf("Moving Platform");
                if (!platform) return {};
                low = std::min(low, platform->Position.z);
                high = std::max(high, platform->Position.z);
            }
            return {low, high};
        }

        static i32 CheckpointOf(const char* unit)
        {
            const player_controller* control = game->ComponentOf<player_controller>(unit);
            return control ? control->CheckpointID : -1;
        }

        // Sets the unit down on the spot and lets the collisions see it there.
        static void PutDown(const char* unit, Vector3f at)
        {
            transform* place = game->PlaceOf(unit);
            ASSERT_NE(place, nullptr) << unit;
            place->Position = at;
            for (int frame = 0; frame < 5; ++frame) game->FrameUndrawn();
        }
    };

    TEST_F(level_one_reload, ThreeReloadsLeaveTheLevelAsItWas)
    {
        const transform* checkpoint = game->PlaceOf("Checkpoint 1");
        const transform* power_switch = game->PlaceOf("Ramp Gate Switch");
        ASSERT_NE(checkpoint, nullptr);
        ASSERT_NE(power_switch, nullptr);
        const Vector3f checkpoint_at = checkpoint->Position;
        PutDown("Jump Unit", checkpoint_at);
        PutDown("Jump Unit", {power_switch->Position.x, power_switch->Position.y + 0.8f, power_switch->Position.z});
        const i32 reached = CheckpointOf("Jump Unit");
        const i32 left_behind = CheckpointOf("Push Unit");
        ASSERT_NE(left_behind, reached) << "only the unit that came into the checkpoint takes it";

        const std::pair<f32, f32> route = PlatformRoute();
        const f32 sunk = game->PlaceOf("Ramp Gate")->Position.y;
        ASSERT_NEAR(route.second - route.first, 6.0f, 0.05f) << "the platform travels 6 along its line";
        ASSERT_LT(sunk, 0.0f) << "the switch sank the gate";

        mono::host& runtime = mono::host::GetInstance();
        for (int reload = 1; reload <= 3; ++reload)
        {
            SCOPED_TRACE("after reload " + std::to_string(reload));
            ASSERT_TRUE(runtime.HotReload()) << "the scripts rebuilt from csharp/ load";
            const std::pair<f32, f32> now = PlatformRoute();
            EXPECT_NEAR(now.first, route.first, 1e-3f) << "the platform's route stays where the scene put it";
            EXPECT_NEAR(now.second, route.second, 1e-3f);
            EXPECT_EQ(CheckpointOf("Jump Unit"), reached);
            EXPECT_EQ(CheckpointOf("Push Unit"), left_behind);
            EXPECT_EQ(game->PlaceOf("Ramp Gate")->Position.y, sunk) << "the powered gate stays sunk";
        }

        // The reloaded checkpoint still knows where it is: a reset brings the units back to it.
        PutDown("Jump Unit", {5, 1.5f, -5});
        game->world->GetSystem<scripting_system>()->ResetScripts();
        const transform* unit = game->PlaceOf("Jump Unit");
        EXPECT_NEAR(unit->Position.z, checkpoint_at.z, 0.5f);
        EXPECT_NEAR(unit->Position.x, checkpoint_at.x - 1.0f, 0.5f);
    }
}
