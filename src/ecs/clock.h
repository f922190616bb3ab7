#pragma once
#include "ecs/types.h"

#include <chrono>

namespace corvane
{
    // The frame clock: the first time stamp is taken when the world is built, so the
    // first frame's dt covers the whole start-up.
    struct clock
    {
        f32 dt = 0.0f;
        i64 last_time_ns = Now();

        static i64 Now() noexcept
        {
            return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
        }
    };
}
