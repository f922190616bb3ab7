// LevelTwo played from its start to the toy box by recorded keys and mouse buttons, with both
// units: both ride the shuttle platform over the first gap, the blue unit picks up the Freeze
// card and freezes the sliding platform in the second gap for them to cross, the switch on the
// middle table sinks the gate, the one behind it starts the crane lift, and both ride it up to
// the toy box. The last frame is saved as build/playthrough_level_two.png.
#include "game/played_level.h"

#include "components/physics.h"
#include "components/player.h"
#include "components/rendering.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <optional>
#include <sstream>
#include <string>

namespace
{
    using namespace game_test;

    // The level has no jumps to time, so a coarser frame than LevelOne's keeps the play short.
    constexpr f32 frame_time = 1.0f / 30.0f;
    // The software renderer's drawing is most of a frame's time; the game runs the same
    // whether a frame is drawn or not.
    constexpr int draw_every = 10;

    struct level_two : played_level<>
    {
        void SetUp() override { ASSERT_TRUE(StartLevel("LevelTwo", frame_time)); }

        static bool UnitInControl() { return Controlled("Jump Unit"); }

        static bool Near(const Vector3f& a, const Vector3f& b)
        {
            return std::fabs(a.x - b.x) < 0.1f && std::fabs(a.y - b.y) < 0.1f && std::fabs(a.z - b.z) < 0.1f;
        }

        static bool GoalReached() { return WinScreenShown("Level2WinScreen"); }

        static bool Frozen(const char* platform)
        {
            const freezable* ice = game->ComponentOf<freezable>(platform);
            return ice && ice->Frozen;
        }

        // Standing on a table top: the unit's middle is a unit above it.
        static bool OnTable(const char* unit, f32 nearest_z, f32 furthest_z)
        {
            const transform* place = game->PlaceOf(unit);
            return place && place->Position.z <= nearest_z && place->Position.z >= furthest_z && std::fabs(place->Position.y - 1.0f) < 0.3f;
        }

        static std::string Where(const char* entity)
        {
            std::ostringstream text;
            text << played_level::Where(entity);
            if (Frozen(entity)) text << " frozen";
            if (const player_controller* control = game->ComponentOf<player_controller>(entity); control && control->PlayerFPSStatus) text << " aiming";
            if (const camera* view = game->ComponentOf<camera>(entity); view && view->Active) text << " looking " << static_cast<int>(view->Azimuth);
            return text.str();
        }
    };

    TEST_F(level_two, BothUnitsReachTheToyBoxByRecordedInput)
    {
        const replay::recording play = replay::Load(std::string(CORVANE_SOURCE_DIR) + "/tests/game/recordings/level_two.txt");
        ASSERT_TRUE(play.Ok()) << play.errors.front();
        ASSERT_NE(game->PlaceOf("Train Platform 1"), nullptr);
        const Vector3f shuttle_start = game->PlaceOf("Train Platform 1")->Position;

        // The level opens with a camera flying over it; the recording starts when the unit
        // has its own view back and the shuttle is back at the middle table.
        ASSERT_TRUE(UndrawnFramesUntil([] { return !UnitInControl(); }, 60 * 30)) << "no opening fly-over";
        ASSERT_TRUE(UndrawnFramesUntil(UnitInControl, 300 * 30)) << "the fly-over never hands the view back";
        ASSERT_TRUE(UndrawnFramesUntil([&] { return Near(game->PlaceOf("Train Platform 1")->Position, shuttle_start); }, 300 * 30)) << "the shuttle stays away";

        // The pointer rests over the window, as a player's hand on the mouse would: the X
        // server tells a window only of moves made over it.
        int width = 0, height = 0;
        glfwGetWindowSize(game->windows->window, &width, &height);
        XWarpPointer(game->XDisplay(), 0, game->XWindow(), 0, 0, 0, 0, width / 2, height / 2);
        XSync(game->XDisplay(), False);

        // The milestones on the way, each seen at some frame of the play.
        bool card_picked_up = false, platform_frozen = false, both_on_middle_table = false, both_past_second_gap = false;
        // The frames on which each dialogue's subject is first reached.
        dialogue_log dialogues;
        int card_taken = -1, gate_sinking = -1, crane_reached = -1;
        const f32 gate_height = game->PlaceOf("Toy Gate")->Position.y;
        std::string trail;
        int frame = 0;
        game->Replay(play, frame_time, [&] {
            const mesh* card = game->ComponentOf<mesh>("Freeze Card");
            card_picked_up |= card && !card->Active;
            dialogues.Note(DialogueBox(), frame);
            if (card_taken < 0 && card_picked_up) card_taken = frame;
            if (gate_sinking < 0 && game->PlaceOf("Toy Gate")->Position.y < gate_height - 0.01f) gate_sinking = frame;
            if (crane_reached < 0 && AUnitReaches("Crane")) crane_reached = frame;
            const mesh* platform = game->ComponentOf<mesh>("Train Platform 2");
            platform_frozen |= Frozen("Train Platform 2") && platform && platform->Model == "MovingPlatformMRT_Freeze";
            both_on_middle_table |= OnTable("Jump Unit", 0.0f, -6.0f) && OnTable("Push Unit", 0.0f, -6.0f);
            both_past_second_gap |= OnTable("Jump Unit", -9.0f, -19.5f) && OnTable("Push Unit", -9.0f, -19.5f);
            if (frame++ % 30 == 0)
                trail += "frame " + std::to_string(frame - 1) + ": " + Where("Jump Unit") + ", " + Where("Push Unit") + ", " + Where("Train Platform 1") + ", " +
                         Where("Train Platform 2") + ", " + Where("Crane") + "\n";
            return GoalReached();
        }, draw_every);
        // The last keys may leave the units a few steps short of standing in the box together.
        game->world->frame_clock.fixed_step = frame_time;
        UndrawnFramesUntil(GoalReached, 60);
        game->world->frame_clock.fixed_step.reset();
        game->Frame(); // the picture of the end

        EXPECT_TRUE(card_picked_up) << "the Freeze card was not picked up\n" << trail;
        EXPECT_TRUE(platform_frozen) << "the Freeze card never froze the sliding platform, or it did not look frozen\n" << trail;
        EXPECT_TRUE(both_on_middle_table) << "the units were never both across the first gap\n" << trail;
        EXPECT_TRUE(both_past_second_gap) << "the units were never both across the second gap\n" << trail;
        const transform* gate = game->PlaceOf("Toy Gate");
        ASSERT_NE(gate, nullptr);
        EXPECT_LT(gate->Position.y, 0.0f) << "the switch on the middle table sinks the gate";
        EXPECT_TRUE(GoalReached()) << "the goal was not reached: " << Where("Jump Unit") << ", " << Where("Push Unit") << "\n" << trail;
        EXPECT_GT(game->Screenshot("playthrough_level_two.png"), 40.0f) << "a blank frame";

        // Each hint comes before what it is about: the Freeze card's before the card is taken,
        // the gate's before the switch sinks it, the crane's before a unit reaches the lift.
        EXPECT_LT(dialogues.FirstShown("Level2-D"), card_taken) << "the card was taken on frame " << card_taken << "\n" << dialogues.Text();
        EXPECT_LT(dialogues.FirstShown("Level2-C"), gate_sinking) << "the gate began to sink on frame " << gate_sinking << "\n" << dialogues.Text();
        EXPECT_LT(dialogues.FirstShown("Level2-B"), crane_reached) << "a unit reached the lift on frame " << crane_reached << "\n" << dialogues.Text();
    }

    // Without the Freeze card the fenced gap is not crossed by stepping onto the wagon: the Push
    // Unit, walking from the fence's opening onto the wagon as it slides past, falls into the
    // gap instead of reaching the goal table.
    TEST_F(level_two, StepsOntoTheUnfrozenWagonNeverReachTheGoalTable)
    {
        ASSERT_TRUE(UndrawnFramesUntil([] { return !UnitInControl(); }, 60 * 30)) << "no opening fly-over";
        ASSERT_TRUE(UndrawnFramesUntil(UnitInControl, 300 * 30)) << "the fly-over never hands the view back";
        std::istringstream switch_units("0 press q\n1 release q\n");
        game->Replay(replay::Parse(switch_units, "switch"), frame_time);
        ASSERT_TRUE(Controlled("Push Unit"));

        // The wagon passes the opening every three seconds: set off at every sixth of a second
        // of that, and keep the attempts in which the unit left the table onto the wagon. Only
        // places are asked, so each walk draws its first frame alone.
        constexpr int wagon_pass = 90, step = 5, walk = 120;
        int stepped_on = 0;
        for (int wait = 0; wait < wagon_pass; wait += step)
        {
            transform* red = game->PlaceOf("Push Unit");
            rigidforce* push = game->ComponentOf<rigidforce>("Push Unit");
            ASSERT_TRUE(red && push);
            red->Position = {0.0f, 1.0f, -4.0f};
            push->Moment = {};
            game->ComponentOf<camera>("Push Unit")->Azimuth = 0.0f; // W walks toward -z
            UndrawnFramesUntil([] { return false; }, 30 + wait);

            // Off the middle table, whose edge is at z = -5, once the unit's middle is past it.
            std::optional<bool> onto_wagon;
            bool crossed = false;
            std::string trail;
            int frame = 0;
            std::istringstream forward("0 press w\n" + std::to_string(walk) + " release w\n");
            game->Replay(replay::Parse(forward, "forward"), frame_time, [&] {
                const Vector3f unit = game->PlaceOf("Push Unit")->Position;
                if (!onto_wagon && unit.z < -5.0f) onto_wagon = std::fabs(game->PlaceOf("Train Platform 2")->Position.x - unit.x) < 2.0f;
                crossed |= OnTable("Push Unit", -11.0f, -19.5f);
                if (frame++ % 5 == 0) trail += Where("Push Unit") + ", " + Where("Train Platform 2") + "\n";
                return false;
            }, walk + 1);
            ASSERT_TRUE(onto_wagon.has_value()) << "set off " << wait << " frames later, it never came to the gap: " << Where("Push Unit");
            if (!*onto_wagon) continue;
            ++stepped_on;
            EXPECT_FALSE(crossed) << "set off " << wait << " frames later, it crossed on the moving wagon\n" << trail;
        }
        EXPECT_GE(stepped_on, 2) << "the unit hardly ever stepped onto the wagon";
    }
}
