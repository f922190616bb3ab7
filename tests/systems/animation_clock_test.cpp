/*
 * Checks how StepClock moves an animator's time, using plain animator values and no world. The
 * table test gives each row a fresh animator, takes one step and compares the time, finished flag
 * and pause flag. The second test carries one animator through two steps, since the finished flag
 * must describe the latest step alone.
 */
#include "components/animation.h"
#include "systems/animation_clock.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
    using corvane::animation::StepClock;

    struct clock_case
    {
        const char* what;
        // before
        f32 time;
        // An amount without direction: no row has a negative step, and reversed decides whether it
        // is subtracted.
        f32 step;
        f32 duration;
        bool reversed;
        bool paused;
        // Rows that want no pause time use -1, because 0 is a real time to stop at.
        f32 pause_at;
        // after
        f32 expected_time;
        bool expected_finished;
        bool expected_paused;
    };

    // Forward overshoot keeps its remainder: 9 + 25 = 34, which leaves 4 in a duration of 10.
    // Reversed overshoot drops it: 0.3 - 1 = -0.7 gives 10, not 9.3. A pause time crossed in the
    // step wins over the wrap, so 0.5 - 1 with a pause at 0 stops at 0 unfinished. NAN has its own
    // row because every ordered comparison with it is false.
    const clock_case clock_cases[] = {
        {"moves forward inside the animation", 2.0f, 1.0f, 10.0f, false, false, -1.0f, 3.0f, false, false},
        {"wraps past the end and finishes", 9.5f, 1.0f, 10.0f, false, false, -1.0f, 0.5f, true, false},
        {"wraps exactly at the end", 9.0f, 1.0f, 10.0f, false, false, -1.0f, 0.0f, true, false},
        {"wraps more than once in a long frame", 9.0f, 25.0f, 10.0f, false, false, -1.0f, 4.0f, true, false},
        {"reversed moves backward", 5.0f, 1.0f, 10.0f, true, false, -1.0f, 4.0f, false, false},
        {"reversed past the start jumps to the duration", 0.3f, 1.0f, 10.0f, true, false, -1.0f, 10.0f, true, false},
        {"reversed reaching 0 exactly has not wrapped", 1.0f, 1.0f, 10.0f, true, false, -1.0f, 0.0f, false, false},
        {"paused does not move", 3.0f, 1.0f, 10.0f, false, true, -1.0f, 3.0f, false, true},
        {"pause at a time stops the clock there", 3.8f, 0.4f, 10.0f, false, false, 4.0f, 4.0f, false, true},
        {"pause at a time not yet reached", 3.0f, 0.4f, 10.0f, false, false, 4.0f, 3.4f, false, false},
        {"already at the pause time stays", 4.0f, 0.0f, 10.0f, false, true, 4.0f, 4.0f, false, true},
        {"reversed pause at a time stops from above", 4.2f, 0.4f, 10.0f, true, false, 4.0f, 4.0f, false, true},
        {"pause at 0 is on, not off", 0.5f, 1.0f, 10.0f, true, false, 0.0f, 0.0f, false, true},
        {"zero duration never divides by zero", 3.0f, 1.0f, 0.0f, false, false, -1.0f, 0.0f, true, false},
        {"negative duration counts as none", 3.0f, 1.0f, -2.0f, true, false, -1.0f, 0.0f, true, false},
        {"not-a-number duration counts as none", 3.0f, 1.0f, NAN, false, false, -1.0f, 0.0f, true, false},
    };

    TEST(animation_clock, StepsWrapsAndPausesAsTheAnimatorAsks)
    {
        for (const clock_case& c : clock_cases)
        {
            animator pose;
            pose.CurrentTime = c.time;
            pose.Reversed = c.reversed;
            pose.PauseAnimation = c.paused;
            pose.PauseAtTime = c.pause_at;
            pose.FinishedAnimating = !c.expected_finished; // must be rewritten either way
            StepClock(pose, c.step, c.duration);
            EXPECT_FLOAT_EQ(pose.CurrentTime, c.expected_time) << c.what;
            EXPECT_EQ(pose.FinishedAnimating, c.expected_finished) << c.what;
            EXPECT_EQ(pose.PauseAnimation, c.expected_paused) << c.what;
        }
    }

    TEST(animation_clock, LoopingFinishesOnlyInTheFrameItWraps)
    {
        animator pose;
        pose.CurrentTime = 9.5f;
        StepClock(pose, 1.0f, 10.0f);
        EXPECT_TRUE(pose.FinishedAnimating);
        // The first step wrapped 10.5 to 0.5; this one reaches 1.5 without wrapping, so the flag
        // must drop.
        StepClock(pose, 1.0f, 10.0f);
        EXPECT_FALSE(pose.FinishedAnimating);
        EXPECT_FLOAT_EQ(pose.CurrentTime, 1.5f);
    }
}
