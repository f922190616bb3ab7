/*
 * Advances an animator's clock in one pass whose order matters: move, clamp to the pause mark,
 * then apply the duration, so a pause mark at or past the end is still wrapped.
 */
#include "systems/animation_clock.h"

#include "components/animation.h"

#include <cmath>

namespace corvane::animation
{
    void StepClock(animator& pose, f32 step, f32 duration) noexcept
    {
        f32& time = pose.CurrentTime;
        if (!pose.PauseAnimation) time += pose.Reversed ? -step : step;

        if (pose.PauseAtTime >= 0.0f)
        {
            const bool passed = pose.Reversed ? pose.PauseAtTime > time : time > pose.PauseAtTime;
            if (passed)
            {
                time = pose.PauseAtTime;
                pose.PauseAnimation = true;
            }
        }

        if (!(duration > 0.0f))
        {
            time = 0.0f;
            pose.FinishedAnimating = true;
            return;
        }

        if (pose.Reversed && time < 0.0f)
        {
            time = duration;
            pose.FinishedAnimating = true;
        }
        else if (!pose.Reversed && time >= duration)
        {
            // Keeps the overshoot: 105 in an animation of 100 ticks resumes at 5. The reverse wrap
            // drops it and lands on the end itself.
            time = std::fmod(time, duration);
            pose.FinishedAnimating = true;
        }
        else
        {
            pose.FinishedAnimating = false;
        }
    }
}
