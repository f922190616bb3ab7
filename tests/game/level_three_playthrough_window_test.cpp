// LevelThree played from its start to the toy box on the top tier by recorded keys and mouse
// buttons, with both units: the blue one shrinks the wall at the base ramp's foot with the
// Shrink card and grows the green block into a step with the Grow card, each card showing in the
// interface while the unit in control holds it; the red one pushes the crate beside the block;
// the blue one climbs crate, block and top, and crosses the switch that sinks the top ramp's
// gate; the red one walks up both ramps after it. A second play climbs with the grown block
// alone and never gets up. The last frame is saved as build/playthrough_level_three.png.
#include "game/played_level.h"

#include "components/collision.h"
#include "components/physics.h"
#include "components/player.h"
#include "components/rendering.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <sstream>
#include <string>

namespace
{
    using namespace game_test;

    // Sixty frames a second, as the jumps onto the grown block were tuned at.
    constexpr f32 frame_time = 1.0f / 60.0f;
    // Drawing costs far more than the game on a software renderer.
    constexpr int draw_every = 10;
    // The first tier's surface: a sunk gate's top lies below it.
    constexpr f32 tier_one = 2.0f;
    constexpr f32 crate_size = 1.5f;

    struct level_three : played_level<>
    {
        void SetUp() override { ASSERT_TRUE(StartLevel("LevelThree", frame_time)); }

        static bool BlueUnitInControl() { return Controlled("Jump Unit"); }

        static bool GoalReached() { return WinScreenShown("Level3WinScreen"); }

        static std::string ModelOf(const char* entity)
        {
            const mesh* look = game->ComponentOf<mesh>(entity);
            return look ? look->Model : std::string(entity) + " missing";
        }

        static bool Taken(const char* card)
        {
            const mesh* look = game->ComponentOf<mesh>(card);
            return look && !look->Active;
        }
    };

    TEST_F(level_three, BothUnitsReachTheToyBoxOnTheTopTierByRecordedKeys)
    {
        const replay::recording play = replay::Load(std::string(CORVANE_SOURCE_DIR) + "/tests/game/recordings/level_three_goal.txt");
        ASSERT_TRUE(play.Ok()) << play.errors.front();

        // The level opens with a camera flying over it; the recording starts when the blue
        // unit has its own view back, turned as the level opened it.
        const camera* opening_view = game->ComponentOf<camera>("Jump Unit");
        ASSERT_NE(opening_view, nullptr);
        const f32 opening_azimuth = opening_view->Azimuth, opening_theta = opening_view->Theta;
        ASSERT_TRUE(UndrawnFramesUntil([] { return !BlueUnitInControl(); }, 60 * 30)) << "no opening fly-over";
        ASSERT_TRUE(UndrawnFramesUntil(BlueUnitInControl, 60 * 300)) << "the fly-over never hands the view back";
        const camera* view = game->ComponentOf<camera>("Jump Unit");
        ASSERT_TRUE(view && view->Azimuth == opening_azimuth && view->Theta == opening_theta)
            << "the pointer turned the blue unit's view before the recording started";

        // Where the units were every second, to show where a failed play went astray.
        std::string trail;
        int frame = 0;
        dialogue_log dialogues;
        int wall_shrunk = -1, block_grown = -1, crate_reached = -1;
        // The interface shows each card while the unit in control holds it, and only then.
        struct held_card
        {
            const char* picture;
            bool player_controller::*holds;
            int held_frames = 0, wrong_frames = 0;
        };
        held_card cards[] = {{"Held Shrink Card", &player_controller::PlayerShrinkAvailable}, {"Held Grow Card", &player_controller::PlayerGrowAvailable}};
        game->Replay(play, frame_time, [&] {
            const char* in_control = Controlled("Jump Unit") ? "Jump Unit" : Controlled("Push Unit") ? "Push Unit" : nullptr;
            const player_controller* control = in_control ? game->ComponentOf<player_controller>(in_control) : nullptr;
            for (held_card& card : cards)
            {
                const bool holds = control && control->*card.holds;
                const mesh* picture = game->ComponentOf<mesh>(card.picture);
                card.held_frames += holds ? 1 : 0;
                card.wrong_frames += holds != (picture && picture->Active) ? 1 : 0;
            }
            dialogues.Note(DialogueBox(), frame);
            if (wall_shrunk < 0 && ModelOf("Shrink Wall") == "Interactable3x3_Shrink") wall_shrunk = frame;
            if (block_grown < 0 && ModelOf("Grow Block") == "InteractableBlock2x2_Grow") block_grown = frame;
            if (crate_reached < 0 && AUnitReaches("Crate 1")) crate_reached = frame;
            if (frame++ % 60 == 0)
                trail += "frame " + std::to_string(frame - 1) + ": " + Where("Jump Unit") + ", " + Where("Push Unit") + ", " + Where("Top Gate") + ", " + Where("Crate 1") +
                         ", looking " + std::to_string(static_cast<int>(game->ComponentOf<camera>(Controlled("Jump Unit") ? "Jump Unit" : "Push Unit")->Azimuth)) + "\n";
            return GoalReached();
        }, draw_every);
        // The last keys may leave the red unit a few steps short of the box.
        game->world->frame_clock.fixed_step = frame_time;
        for (int extra = 0; extra < 120 && !GoalReached(); ++extra) game->FrameUndrawn();
        game->Frame(); // the picture of the end

        EXPECT_TRUE(Taken("Shrink Card")) << trail;
        EXPECT_EQ(ModelOf("Shrink Wall"), "Interactable3x3_Shrink") << "the wall at the base ramp's foot was not shrunk\n" << trail;
        EXPECT_TRUE(Taken("Grow Card")) << trail;
        EXPECT_EQ(ModelOf("Grow Block"), "InteractableBlock2x2_Grow") << "the step below the top tier was not grown\n" << trail;
        const transform* gate = game->PlaceOf("Top Gate");
        const boundingbox* gate_box = game->ComponentOf<boundingbox>("Top Gate");
        ASSERT_TRUE(gate && gate_box);
        EXPECT_LT(gate->Position.y + gate_box->MaxPoint.y, tier_one) << "the switch on the top tier sinks the gate at the top ramp's foot";
        EXPECT_TRUE(GoalReached()) << "the goal was not reached: " << Where("Jump Unit") << ", " << Where("Push Unit") << "\n" << trail;
        EXPECT_GT(game->Screenshot("playthrough_level_three.png"), 40.0f) << "a blank frame";
        for (const held_card& card : cards)
        {
            EXPECT_GT(card.held_frames, 0) << card.picture << ": the card was never held in control";
            // The frame a card is used in may show it once more.
            EXPECT_LE(card.wrong_frames, 1) << card.picture << " was shown wrongly in " << card.wrong_frames << " frames, of " << card.held_frames
                                            << " in which the unit in control held the card";
        }

        // The hints come before what they are about: the wall's before the wall is shot and
        // shrinks, the one about growing a block into a step before the block grows.
        EXPECT_LT(dialogues.FirstShown("Level3-B"), wall_shrunk) << "the wall shrank on frame " << wall_shrunk << "\n" << dialogues.Text();
        EXPECT_LT(dialogues.FirstShown("Level3-C", 2), block_grown) << "the block grew on frame " << block_grown << "\n" << dialogues.Text();
        // The line about crates as steps comes before either unit reaches the crate.
        EXPECT_LT(dialogues.FirstShown("Level3-C", 3), crate_reached) << "a unit reached the crate on frame " << crate_reached << "\n" << dialogues.Text();
        const transform* crate = game->PlaceOf("Crate 1");
        ASSERT_NE(crate, nullptr);
        EXPECT_LT(crate->Position.z, -7.0f) << "the red unit did not push the crate against the top's face";
    }

    // The grown block alone is no way up: a play that grows it and jumps at it without the
    // crate beside it never has the blue unit on the top tier.
    TEST_F(level_three, TheGrownBlockAloneLeavesTheTopOutOfReach)
    {
        const replay::recording play = replay::Load(std::string(CORVANE_SOURCE_DIR) + "/tests/game/recordings/level_three_block_alone.txt");
        ASSERT_TRUE(play.Ok()) << play.errors.front();
        ASSERT_TRUE(UndrawnFramesUntil([] { return !BlueUnitInControl(); }, 60 * 30)) << "no opening fly-over";
        ASSERT_TRUE(UndrawnFramesUntil(BlueUnitInControl, 60 * 300)) << "the fly-over never hands the view back";

        constexpr f32 tier_two = 5.75f, unit_half_height = 1.0f;
        f32 highest = 0.0f;
        game->Replay(play, frame_time, [&] {
            highest = std::max(highest, game->PlaceOf("Jump Unit")->Position.y);
            return false;
        }, draw_every);
        EXPECT_EQ(ModelOf("Grow Block"), "InteractableBlock2x2_Grow") << "the play never grew the block";
        EXPECT_LT(highest, tier_two + unit_half_height - 0.1f) << "the blue unit got onto the top tier: " << Where("Jump Unit");
    }

    // A crate lies on the first tier: only the red unit's grab moves it. A unit walking into it
    // on the way stops against it and the crate stays where it was: were the blue unit able to
    // shove it beside the grown block, the push the red unit is there for would not be needed.
    TEST_F(level_three, ACrateAUnitWalksIntoStaysWhereItIs)
    {
        const f32 on_tier = tier_one + crate_size / 2 + 0.01f;
        ASSERT_TRUE(UndrawnFramesUntil([&] { return game->PlaceOf("Crate 1") && game->PlaceOf("Crate 1")->Position.y < on_tier; }, 300)) << Where("Crate 1");
        const Vector3f rest = game->PlaceOf("Crate 1")->Position;

        // The blue unit on the tier a hair from the crate's side, walking into it at full speed.
        transform* unit = game->PlaceOf("Jump Unit");
        rigidforce* push = game->ComponentOf<rigidforce>("Jump Unit");
        ASSERT_TRUE(unit && push);
        constexpr f32 unit_half_size = 0.5f, unit_half_height = 1.0f;
        unit->Position = {rest.x + crate_size / 2 + unit_half_size + 0.05f, tier_one + unit_half_height, rest.z};
        for (int frame = 0; frame < 300; ++frame)
        {
            push->Moment = {-10.0f, 0.0f, 0.0f};
            game->FrameUndrawn();
        }

        const transform* crate = game->PlaceOf("Crate 1");
        ASSERT_NE(crate, nullptr);
        EXPECT_NEAR(crate->Position.x, rest.x, 0.01f) << "the unit shoved the crate; " << Where("Crate 1");
        EXPECT_NEAR(crate->Position.y, rest.y, 0.01f) << Where("Crate 1");
        EXPECT_GT(unit->Position.x, rest.x + crate_size / 2) << "the unit passed through the crate; " << Where("Jump Unit");
    }
}
