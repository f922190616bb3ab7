/*
 * Drives the limiter with made-up time points, so window edges are tested to the millisecond
 * without waiting.
 */
#include "scripting/rate_limiter.h"

#include <gtest/gtest.h>

namespace
{
    using corvane::mono::rate_limiter;
    using namespace std::chrono_literals;

    TEST(RateLimiter, LetsABurstThroughThenCountsWhatItHoldsBack)
    {
        rate_limiter limiter;
        const rate_limiter::clock::time_point start{100s};
        // Starts at a value other than zero, so the check for 0 proves that `Allow` writes it.
        u64 suppressed = 99;

        for (u32 i = 0; i < rate_limiter::messages_per_window; ++i)
        {
            ASSERT_TRUE(limiter.Allow(start + std::chrono::milliseconds(i), suppressed)) << i;
            EXPECT_EQ(suppressed, 0u);
        }
        for (int i = 0; i < 40; ++i) EXPECT_FALSE(limiter.Allow(start + 1s, suppressed));

        EXPECT_FALSE(limiter.Allow(start + rate_limiter::window - 1ms, suppressed)) << "still inside the window";
        ASSERT_TRUE(limiter.Allow(start + rate_limiter::window, suppressed));
        // The 40 refusals in the loop plus the one a millisecond before the window's end make 41.
        // Once reported, the count starts again from 0.
        EXPECT_EQ(suppressed, 41u) << "the first message of the next window tells how many were held back";
        ASSERT_TRUE(limiter.Allow(start + rate_limiter::window + 1ms, suppressed));
        EXPECT_EQ(suppressed, 0u);
    }

    TEST(RateLimiter, AQuietWindowStartsAfresh)
    {
        rate_limiter limiter;
        u64 suppressed = 0;
        const rate_limiter::clock::time_point start{5s};
        // Uses up the allowance exactly; nothing is refused, so nothing is reported later.
        for (u32 i = 0; i < rate_limiter::messages_per_window; ++i) limiter.Allow(start, suppressed);
        EXPECT_TRUE(limiter.Allow(start + 3 * rate_limiter::window, suppressed));
        EXPECT_EQ(suppressed, 0u);
    }
}
