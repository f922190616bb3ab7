// LevelOne played from its start to the toy box by recorded keys only, with both units:
// the blue one jumps up from a crate the red one pushed, steps on the switch that sinks the
// ramp's gate, and the red one walks up after it. The last frame is saved as
// build/playthrough_level_one.png.
#include "game/played_level.h"

#include "components/player.h"
#include "components/rendering.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <sstream>
#include <string>

namespace
{
    using namespace game_test;

    // Sixty frames a second, as the level's jumps and gaps were tuned at.
    constexpr f32 frame_time = 1.0f / 60.0f;
    // Drawing costs far more than the game on a software renderer; every few frames is
    // enough to see the play go by.
    constexpr int draw_every = 10;

    struct level_one : played_level<>
    {
        // The recording sets its own frame step once the level is there.
        void SetUp() override { ASSERT_TRUE(StartLevel("LevelOne", std::nullopt)); }

        static bool GoalReached() { return WinScreenShown("Level1WinScreen"); }
    };

    TEST_F(level_one, BothUnitsReachTheToyBoxByRecordedKeys)
    {
        const replay::recording play = replay::Load(std::string(CORVANE_SOURCE_DIR) + "/tests/game/recordings/level_one.txt");
        ASSERT_TRUE(play.Ok()) << play.errors.front();

        // Where both units were every second, to show where a failed play went astray.
        std::string trail;
        int frame = 0;
        dialogue_log dialogues;
        int gate_sinking = -1;
        // For each unit, the frames on which it first came into the push dialogue's volume
        // and first reached the crate that goes under the shelf.
        std::map<std::string, std::pair<int, int>> push_route{{"Jump Unit", {-1, -1}}, {"Push Unit", {-1, -1}}};
        ASSERT_NE(game->PlaceOf("Ramp Gate"), nullptr);
        const f32 gate_height = game->PlaceOf("Ramp Gate")->Position.y;
        game->Replay(play, frame_time, [&] {
            dialogues.Note(DialogueBox(), frame);
            if (gate_sinking < 0 && game->PlaceOf("Ramp Gate")->Position.y < gate_height - 0.01f) gate_sinking = frame;
            for (auto& [unit, route] : push_route)
            {
                if (route.first < 0 && Reaches(unit.c_str(), "Dialogue Level1-C")) route.first = frame;
                if (route.second < 0 && Reaches(unit.c_str(), "Crate 3")) route.second = frame;
            }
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
        // The line about the switch on the shelf and the gate, said in front of the shelf where
        // the switch comes into view, comes before the switch is stepped on.
        EXPECT_LT(dialogues.FirstShown("Level1-C", 1), gate_sinking) << "the gate began to sink on frame " << gate_sinking << "\n" << dialogues.Text();
        // Each unit comes into the volume of the dialogue on how to push on its way to the crate
        // that goes under the shelf, before it reaches the crate (the dialogue plays once the
        // opening one has ended).
        for (const auto& [unit, route] : push_route)
        {
            EXPECT_GE(route.second, 0) << unit << " never reached the crate";
            EXPECT_GE(route.first, 0) << unit << " never came by the push dialogue";
            EXPECT_LT(route.first, route.second) << unit << " reached the crate before the push dialogue's volume";
        }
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
        // The units start inside the start's volume and take its checkpoint in the first frames.
        for (int frame = 0; frame < 5; ++frame) game->FrameUndrawn();
        unit = game->PlaceOf("Jump Unit");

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
