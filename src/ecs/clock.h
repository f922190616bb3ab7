#pragma once
#include "ecs/types.h"

#include <chrono>
#include <optional>

namespace corvane
{
    // The frame clock: the first time stamp is taken when the world is built, so the
    // first frame's dt covers the whole start-up.
    struct clock
    {
        f32 dt = 0.0f;
        i64 last_time_ns = Now();
        // When set, every frame lasts exactly this long whatever the wall clock says, so a
        // recorded input sequence replays the same way on a fast or a slow machine.
        std::optional<f32> fixed_step;

        static i64 Now() noexcept
        {
            return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
        }

        // Leaves `ns` out of the current frame, as if it had not passed: for a stall that is no
        // part of the game (a hot reload's rebuild), which would otherwise be simulated at once.
        void Skip(i64 ns) noexcept { last_time_ns += ns; }

        // Starts a new frame at `now_ns`: dt becomes the fixed step, or the time since the last frame.
        void Tick(i64 now_ns) noexcept
        {
            dt = fixed_step ? *fixed_step : static_cast<f32>(now_ns - last_time_ns) / 1'000'000'000.0f;
            last_time_ns = now_ns;
        }
    };
}
