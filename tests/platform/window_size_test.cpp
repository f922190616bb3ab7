#include "platform/window_size.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
    using corvane::platform::ClampWindowSize;
    using corvane::platform::FitWindow;
    using corvane::platform::PlaceWindow;
    using corvane::platform::window_area;
    using corvane::platform::window_size;

    TEST(WindowSize, EachSideStaysBetweenTheSmallestWindowAndTheLargest)
    {
        constexpr int lowest = std::numeric_limits<int>::min();
        constexpr int highest = std::numeric_limits<int>::max();
        const struct
        {
            window_size wanted, largest, expected;
        } cases[] = {
            {{1280, 720}, {1920, 1080}, {1280, 720}},
            {{1920, 1080}, {1920, 1080}, {1920, 1080}},
            {{640, 360}, {1920, 1080}, {640, 360}},
            {{100000, 100000}, {1920, 1080}, {1920, 1080}},
            {{40000, 720}, {1920, 1080}, {1920, 720}},
            {{highest, highest}, {16384, 16384}, {16384, 16384}},
            {{0, -5}, {1920, 1080}, {640, 360}},
            {{-50, 1}, {1920, 1080}, {640, 360}},
            {{lowest, 500}, {1920, 1080}, {640, 500}},
            {{639, 359}, {1920, 1080}, {640, 360}},
            // A display smaller than the smallest window: the display wins.
            {{100, 100}, {480, 320}, {480, 320}},
            // Nothing known limits a side: only the lower bound holds.
            {{100000, 0}, {0, 0}, {100000, 360}},
        };
        for (const auto& c : cases)
            EXPECT_EQ(ClampWindowSize(c.wanted, c.largest), c.expected)
                << c.wanted.width << " x " << c.wanted.height << " within " << c.largest.width << " x " << c.largest.height;
    }

    TEST(WindowSize, AWindowLeavingFullScreenFitsInsideTheWorkArea)
    {
        const window_area display{0, 0, 1920, 1080};
        const struct
        {
            window_size wanted;
            window_area work_area;
            window_area expected;
        } cases[] = {
            {{1280, 720}, display, {250, 250, 1280, 720}},
            // The display's width at the usual offset would leave its right side and its close button off-screen.
            {{1920, 1010}, display, {0, 70, 1920, 1010}},
            {{1800, 900}, display, {120, 180, 1800, 900}},
            {{2560, 1440}, display, {0, 0, 1920, 1080}},
            // A task bar along the top.
            {{1280, 720}, {0, 40, 1920, 1040}, {250, 290, 1280, 720}},
            {{1920, 1080}, {0, 40, 1920, 1040}, {0, 40, 1920, 1040}},
            // No display known: left as asked.
            {{1280, 720}, {}, {250, 250, 1280, 720}},
        };
        for (const auto& c : cases)
            EXPECT_EQ(PlaceWindow(c.wanted, c.work_area, 250), c.expected) << c.wanted.width << " x " << c.wanted.height;
    }

    // A window resized where it stands: kept in place while it fits, else moved towards the
    // work area's top-left corner, and shrunk only where the area itself is smaller.
    TEST(WindowSize, AResizedWindowIsMovedThenShrunkToStayInsideTheWorkArea)
    {
        const window_area display{0, 0, 1920, 1080};
        const struct
        {
            window_area wanted;
            window_area work_area;
            window_area expected;
        } cases[] = {
            {{250, 250, 1280, 720}, display, {250, 250, 1280, 720}},
            // The widest window at the usual place reached 250 pixels past the right edge.
            {{250, 250, 1920, 360}, display, {0, 250, 1920, 360}},
            {{250, 250, 1920, 1080}, display, {0, 0, 1920, 1080}},
            {{250, 250, 1800, 1000}, display, {120, 80, 1800, 1000}},
            {{1000, 900, 800, 600}, display, {1000, 480, 800, 600}},
            // Beyond the display's sides it has to shrink as well.
            {{250, 250, 2560, 1440}, display, {0, 0, 1920, 1080}},
            // Partly off the left or top edge: moved back on.
            {{-100, -40, 800, 600}, display, {0, 0, 800, 600}},
            // A task bar along the top, and a second display to the right of the first.
            {{250, 10, 1280, 720}, {0, 40, 1920, 1040}, {250, 40, 1280, 720}},
            {{250, 250, 1920, 1080}, {0, 40, 1920, 1040}, {0, 40, 1920, 1040}},
            {{2000, 250, 1280, 720}, {1920, 0, 1280, 1024}, {1920, 250, 1280, 720}},
            // No display known: left as asked.
            {{250, 250, 100000, 360}, {}, {250, 250, 100000, 360}},
        };
        for (const auto& c : cases)
            EXPECT_EQ(FitWindow(c.wanted, c.work_area), c.expected)
                << c.wanted.x << ", " << c.wanted.y << " " << c.wanted.width << " x " << c.wanted.height;
    }
}
