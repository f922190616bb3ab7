#include "platform/window_size.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
    using corvane::platform::ClampWindowSize;
    using corvane::platform::window_size;

    TEST(WindowSize, EachSideStaysBetweenOnePixelAndTheLargest)
    {
        constexpr int lowest = std::numeric_limits<int>::min();
        constexpr int highest = std::numeric_limits<int>::max();
        const struct
        {
            window_size wanted, largest, expected;
        } cases[] = {
            {{1280, 720}, {1920, 1080}, {1280, 720}},
            {{1920, 1080}, {1920, 1080}, {1920, 1080}},
            {{100000, 100000}, {1920, 1080}, {1920, 1080}},
            {{40000, 720}, {1920, 1080}, {1920, 720}},
            {{highest, highest}, {16384, 16384}, {16384, 16384}},
            {{0, -5}, {1920, 1080}, {1, 1}},
            {{lowest, 1}, {1920, 1080}, {1, 1}},
            // Nothing known limits a side: only the lower bound holds.
            {{100000, 0}, {0, 0}, {100000, 1}},
        };
        for (const auto& c : cases)
            EXPECT_EQ(ClampWindowSize(c.wanted, c.largest), c.expected)
                << c.wanted.width << " x " << c.wanted.height << " within " << c.largest.width << " x " << c.largest.height;
    }
}
