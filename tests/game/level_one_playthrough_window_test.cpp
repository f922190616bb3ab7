// LevelOne played from its start to the toy box by recorded keys only, with both units:
// the blue one jumps up from a crate the red one pushed, steps on the switch that sinks the
// ramp's gate, and the red one walks up after it. The last frame of each route is saved
// under build/.
#include "game/played_level.h"

#include "components/player.h"
#include "components/rendering.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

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

    // Each dialogue in the order of the level's story, with what it explains: a unit comes into
    // the dialogue's volume before any unit reaches one of these.
    struct hint
    {
        const char* dialogue;
        std::vector<const char*> obstacles;
    };
    const hint hints[] = {
        {"Level1-A", {}},
        {"Level1-B", {"Block Step Low", "Block Step High"}},
        {"Level1-C", {"Crate 3", "Toy Box Shelf", "Ramp Gate"}},
        {"Level1-D", {"Ramp Gate Switch"}},
        {"Level1-E", {"Goal"}},
    };

    struct route
    {
        const char* recording;
        const char* first_unit; // the unit the route walks first
        std::vector<const char*> dialogues; // the dialogues the route comes by
        const char* screenshot;
    };

    // Test names and failures show which recording was played rather than the struct's bytes.
    void PrintTo(const route& each, std::ostream* out) { *out << each.recording << ", " << each.first_unit << " first"; }

    struct level_one_route : level_one, ::testing::WithParamInterface<route>
    {
    };

    // Frame by frame, the first frame on which each unit touched each named entity.
    struct first_touches
    {
        std::map<std::pair<std::string, std::string>, int> frames;

        void Note(const std::string& unit, const std::string& entity, bool touches, int frame)
        {
            if (touches) frames.try_emplace({unit, entity}, frame);
        }

        // The frame, or -1 when it never happened.
        int Of(const std::string& unit, const std::string& entity) const
        {
            const auto found = frames.find({unit, entity});
            return found != frames.end() ? found->second : -1;
        }

        int ByEither(const std::string& entity) const
        {
            const int jumper = Of("Jump Unit", entity), pusher = Of("Push Unit", entity);
            if (jumper < 0 || pusher < 0) return std::max(jumper, pusher);
            return std::min(jumper, pusher);
        }
    };

    // LevelOne played from its start to the toy box by recorded keys only, with both units,
    // whichever the player walks first: every dialogue plays where a player meets what it
    // explains, and in the order of the story.
    TEST_P(level_one_route, BothUnitsReachTheToyBoxMeetingEachHintBeforeWhatItExplains)
    {
        const replay::recording play = replay::Load(std::string(CORVANE_SOURCE_DIR) + "/tests/game/recordings/" + GetParam().recording);
        ASSERT_TRUE(play.Ok()) << play.errors.front();

        std::vector<std::string> watched;
        for (const hint& each : hints)
        {
            watched.push_back(std::string("Dialogue ") + each.dialogue);
            for (const char* obstacle : each.obstacles) watched.emplace_back(obstacle);
        }

        // Where both units were every second, to show where a failed play went astray.
        std::string trail;
        int frame = 0;
        dialogue_log dialogues;
        first_touches touches;
        std::string first_walked;
        int gate_sinking = -1;
        ASSERT_NE(game->PlaceOf("Ramp Gate"), nullptr);
        const f32 gate_height = game->PlaceOf("Ramp Gate")->Position.y;
        std::map<std::string, Vector3f> starts;
        for (const char* unit : {"Jump Unit", "Push Unit"}) starts[unit] = game->PlaceOf(unit)->Position;
        game->Replay(play, frame_time, [&] {
            dialogues.Note(DialogueBox(), frame);
            if (gate_sinking < 0 && game->PlaceOf("Ramp Gate")->Position.y < gate_height - 0.01f) gate_sinking = frame;
            for (const char* unit : {"Jump Unit", "Push Unit"})
            {
                for (const std::string& entity : watched) touches.Note(unit, entity, Reaches(unit, entity.c_str()), frame);
                const Vector3f& now = game->PlaceOf(unit)->Position;
                const Vector3f& was = starts[unit];
                if (first_walked.empty() && std::hypot(now.x - was.x, now.z - was.z) > 1.0f) first_walked = unit;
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
        EXPECT_EQ(first_walked, GetParam().first_unit) << "the route walks this unit first";
        const transform* gate = game->PlaceOf("Ramp Gate");
        ASSERT_NE(gate, nullptr);
        EXPECT_LT(gate->Position.y, 0.0f) << "the switch on the shelf sinks the gate at the foot of the ramp";
        // The line about the switch on the shelf and the gate comes before the switch is stepped on.
        EXPECT_LT(dialogues.FirstShown("Level1-C", 1), gate_sinking) << "the gate began to sink on frame " << gate_sinking << "\n" << dialogues.Text();

        for (const hint& each : hints)
        {
            const std::string volume = std::string("Dialogue ") + each.dialogue;
            const int met = touches.ByEither(volume);
            for (const char* obstacle : each.obstacles)
            {
                const int reached = touches.ByEither(obstacle);
                if (reached < 0) continue;
                EXPECT_GE(met, 0) << obstacle << " was reached on frame " << reached << ", and " << each.dialogue << " never met";
                EXPECT_LT(met, reached) << each.dialogue << " was met after a unit reached " << obstacle;
            }
        }
        // Each unit comes by the push dialogue on its way to the crate that goes under the shelf.
        for (const char* unit : {"Jump Unit", "Push Unit"})
        {
            const int crate = touches.Of(unit, "Crate 3");
            EXPECT_GE(crate, 0) << unit << " never reached the crate";
            EXPECT_GE(touches.Of(unit, "Dialogue Level1-C"), 0) << unit << " never came by the push dialogue";
            EXPECT_LT(touches.Of(unit, "Dialogue Level1-C"), crate) << unit << " reached the crate before the push dialogue's volume";
        }

        // The route comes by the dialogues in the order of the story, and they play in that
        // order, all of their lines. One met while another talks waits its turn: at the goal it
        // may still be waiting behind the dialogue on screen.
        const bool still_talking = DialogueBox() && DialogueBox()->State != 0;
        int previous_met = -1, previous_shown = -1;
        for (const hint& each : hints)
        {
            const bool expected = std::find(GetParam().dialogues.begin(), GetParam().dialogues.end(), std::string(each.dialogue)) != GetParam().dialogues.end();
            const int met = touches.ByEither(std::string("Dialogue ") + each.dialogue);
            EXPECT_EQ(met >= 0, expected) << each.dialogue << (expected ? " was never met" : " was met off the route");
            if (met < 0) continue;
            EXPECT_GE(met, previous_met) << each.dialogue << " was met before the dialogue before it in the story";
            previous_met = met;
            const int first = dialogues.FirstShown(each.dialogue);
            if (first == dialogues.FirstShown("never shown"))
            {
                EXPECT_TRUE(still_talking) << each.dialogue << " was met on frame " << met << " and never played\n" << dialogues.Text();
                continue;
            }
            EXPECT_GT(first, previous_shown) << each.dialogue << " did not follow the dialogue before it\n" << dialogues.Text();
            previous_shown = first;
        }
        for (const auto& [line, shown] : dialogues.shown)
        {
            if (line.second != 0) continue;
            EXPECT_LT(dialogues.FirstShown(line.first, 0), dialogues.FirstShown(line.first, 1)) << line.first << " stopped after its first line";
        }
        EXPECT_GT(game->Screenshot(GetParam().screenshot), 40.0f) << "a blank frame";
    }

    INSTANTIATE_TEST_SUITE_P(Routes, level_one_route,
                             ::testing::Values(
                                 // The red unit pushes the crate first; the blocks are left aside.
                                 route{"level_one.txt", "Push Unit", {"Level1-A", "Level1-B", "Level1-C", "Level1-D", "Level1-E"}, "playthrough_level_one.png"},
                                 // The blue unit goes ahead to the shelf and finds it too high, then the red one pushes.
                                 route{"level_one_blue_first.txt", "Jump Unit", {"Level1-A", "Level1-B", "Level1-C", "Level1-D", "Level1-E"},
                                       "playthrough_level_one_blue_first.png"}),
                             [](const auto& info) { return std::string(info.param.first_unit[0] == 'J' ? "BlueFirst" : "RedFirst"); });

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
