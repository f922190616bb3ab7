#pragma once
#include "ecs/types.h"

struct animator;

namespace corvane::animation
{
    // Moves an animator's clock by `step` ticks (backwards when reversed, not at all while
    // "Pause Animation" is set), stops it at "Pause At Time", and wraps it at the ends of an
    // animation of `duration` ticks. The finished flag is set in the frame the clock wraps
    // and cleared in every other frame.
    //
    // A duration of zero or less (or not a number) has no span to play: the clock stays at 0
    // and every advancing frame counts as a wrap, so a play-once animator still finishes.
    void StepClock(animator& pose, f32 step, f32 duration) noexcept;
}
