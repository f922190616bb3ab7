// LevelOne played from its start to the toy box by recorded keys only, with both units:
// the blue one jumps up from a crate the red one pushed, steps on the switch that sinks the
// ramp's gate, and the red one walks up after it. The last frame is saved as
// build/playthrough_level_one.png.
#include "game/running_game.h"

#include "components/player.h"
#include "components/rendering.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>

namespace
{
    using namespace game_test;

    // Sixty frames a second, as the level's jumps and gaps were tuned at.
    constexpr f32 frame_time = 1.0f / 60.0f;
    // A software renderer draws a small window several times faster than the full screen.
    constexpr int window_width = 480;
    constexpr int window_height = 270;
    // Drawing costs far more than the game on a software renderer; every few frames is
    // enough to see the play go by.
    constexpr int draw_every = 10;

    struct level_one : ::testing::Test
    {
        static inline running_game* game = nullptr;

        static void SetUpTestSuite() { game = &shared_game::Get(); }

        void SetUp() override
        {
            game->SmallWindow(window_width, window_height);
            // A pointer that moves turns the camera, and with it the way the keys walk: the
            // level starts with it at rest wherever the last test left it.
            game->CentrePointer();
            ASSERT_TRUE(game->Restart("LevelOne")) << "still in " << game->world->scene_manager.CurrentName();
        }

        void TearDown() override
        {
            game->world->SetPaused(false);
            game->FullScreen();
        }

        // The win screen waits far below the interface frame until the goal brings it up.
        static bool GoalReached()
        {
            const transform* screen = game->PlaceOf("Level1WinScreen");
            return screen && screen->Position.y > -1000.0f;
        }

        static std::string Where(const char* unit)
        {
            const transform* place = game->PlaceOf(unit);
            if (!place) return std::string(unit) + " missing";
            std::ostringstream text;
            text.precision(3);
            text << unit << " at (" << place->Position.x << ", " << place->Position.y << ", " << place->Position.z << ")";
            if (const camera* view = game->ComponentOf<camera>(unit); view && view->Active) text << " controlled";
            return text.str();
        }
    };

    TEST_F(level_one, BothUnitsReachTheToyBoxByRecordedKeys)
    {
        const replay::recording play = replay::Load(std::string(CORVANE_SOURCE_DIR) + "/tests/game/recordings/level_one.txt");
        ASSERT_TRUE(play.Ok()) << play.errors.front();

        // Where both units were every second, to show where a failed play went astray.
        std::string trail;
        int frame = 0;
        game->Replay(play, frame_time, [&] {
            if (frame++ % 60 == 0) trail += "frame " + std::to_string(frame - 1) + ": " + Where("Jump Unit") + ", " + Where("Push Unit") + ", " + Where("Crate 3") + "\n";
            return GoalReached();
        }, draw_every);
        // The last keys may leave the units a few steps short of standing in the box together.
        game->world->frame_clock.fixed_step = frame_time;
        for (int extra = 0; extra < 120 && !GoalReached(); ++extra) game->FrameUndrawn();
        game->world->frame_clock.fixed_step.reset();
        game->Frame(); // the picture of the end

        EXPECT_TRUE(GoalReached()) << "the goal was not reached: " << Where("Jump Unit") << ", " << Where("Push Unit") << "\n" << trail;
        const transform* gate = game->PlaceOf("Ramp Gate");
        ASSERT_NE(gate, nullptr);
        EXPECT_LT(gate->Position.y, 0.0f) << "the switch on the shelf sinks the gate at the foot of the ramp";
        EXPECT_GT(game->Screenshot("playthrough_level_one.png"), 40.0f) << "a blank frame";
    }

    // The walls keep the units in, so the fall starts outside them: a unit that drops out of
    // the level comes back beside the checkpoint it holds, the start's, instead of falling for ever.
    TEST_F(level_one, AUnitThatFallsOutOfTheLevelComesBackToItsCheckpoint)
    {
        const transform* start = game->PlaceOf("Start");
        transform* unit = game->PlaceOf("Jump Unit");
        ASSERT_NE(start, nullptr);
        ASSERT_NE(unit, nullptr);
        const Vector3f checkpoint = start->Position;

        unit->Position = {30.0f, 2.0f, 4.0f};
        f32 lowest = unit->Position.y;
        game->world->frame_clock.fixed_step = frame_time;
        for (int frame = 0; frame < 900 && !(lowest < -9.0f && unit->Position.y > 0.0f); ++frame)
        {
            game->FrameUndrawn();
            unit = game->PlaceOf("Jump Unit");
            ASSERT_NE(unit, nullptr);
            lowest = std::min(lowest, unit->Position.y);
        }
        game->world->frame_clock.fixed_step.reset();

        EXPECT_LT(lowest, -9.0f) << "the unit fell"; // and was brought back in the frame it passed -10
        EXPECT_NEAR(unit->Position.x, checkpoint.x, 1.5f) << Where("Jump Unit");
        EXPECT_NEAR(unit->Position.z, checkpoint.z, 1.5f) << Where("Jump Unit");
        EXPECT_GT(unit->Position.y, checkpoint.y - 0.5f) << Where("Jump Unit");
    }
}
