#pragma once
// What the plays of LevelTwo's wagons at a fixed number of frames a second share: the level
// played up to where its first dialogue has ended, the middle table's dialogues out of the way,
// and a click read as late as a player's is at a few frames a second.
#include "game/played_level.h"

#include <gtest/gtest.h>

namespace game_test
{
    template <typename gtest_base>
    struct level_two_wagon : played_level<gtest_base>
    {
        using base = played_level<gtest_base>;

        // Plays LevelTwo until the fly-over has handed the view back and the start table's
        // dialogue, which takes the view and with it the aim, has ended.
        static ::testing::AssertionResult StartPastTheFirstDialogue(int frames_a_second)
        {
            if (::testing::AssertionResult started = base::StartLevel("LevelTwo", 1.0f / static_cast<f32>(frames_a_second)); !started) return started;
            if (!base::UndrawnFramesUntil([] { return base::Controlled("Jump Unit"); }, 120 * frames_a_second))
                return ::testing::AssertionFailure() << "the fly-over never hands the view back";
            base::UndrawnFramesUntil([] { return base::DialogueBox() && base::DialogueBox()->State != 0; }, 10 * frames_a_second);
            if (!base::UndrawnFramesUntil([] { return base::DialogueBox() && base::DialogueBox()->State == 0 && base::Controlled("Jump Unit"); },
                                          120 * frames_a_second))
                return ::testing::AssertionFailure() << "the first dialogue never ends";
            return ::testing::AssertionSuccess();
        }

        // The click a player makes on seeing the aimed look, read two frames after that picture.
        static void ClickReadTwoFramesLate()
        {
            base::game->FrameUndrawn();
            base::game->FrameUndrawn();
            x11::Button(base::game->XDisplay(), base::game->XWindow(), 1, true);
            x11::Button(base::game->XDisplay(), base::game->XWindow(), 1, false);
            base::game->FrameUndrawn();
        }

        // The middle table's dialogues, whose triggers a unit at the fence or the table's edge
        // stands in, out of the way.
        static ::testing::AssertionResult SilenceTheMiddleTable()
        {
            for (const char* heard : {"Dialogue Level2-C", "Dialogue Level2-D"})
            {
                transform* trigger = base::game->PlaceOf(heard);
                if (!trigger) return ::testing::AssertionFailure() << "no " << heard;
                trigger->Position.y = -100.0f;
            }
            return ::testing::AssertionSuccess();
        }
    };
}
