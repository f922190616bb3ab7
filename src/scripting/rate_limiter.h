#pragma once
#include "ecs/types.h"

#include <chrono>

namespace corvane::mono
{
    // Lets a burst of messages through, then holds the rest back until the window has passed.
    // A script that throws every frame would otherwise write sixty lines a second and bury
    // every other message; the first of the next window says how many were held back.
    class rate_limiter
    {
    public:
        using clock = std::chrono::steady_clock;

        static constexpr u32 messages_per_window = 5;
        static constexpr clock::duration window = std::chrono::seconds(10);

        // True when a message may be written at `now`; `suppressed` then holds how many were
        // refused since the last one let through.
        bool Allow(clock::time_point now, u64& suppressed) noexcept
        {
            if (m_count == 0 || now - m_window_start >= window)
            {
                m_window_start = now;
                m_count = 0;
            }
            if (m_count >= messages_per_window)
            {
                ++m_suppressed;
                return false;
            }
            ++m_count;
            suppressed = m_suppressed;
            m_suppressed = 0;
            return true;
        }

    private:
        clock::time_point m_window_start{};
        u32 m_count = 0;
        u64 m_suppressed = 0;
    };
}
