/*
 * Checks the mapping from window pixels, whose y grows downward, to device coordinates, whose y
 * grows upward, with one parameterised test over a table. A cursor outside the window maps beyond
 * the -1 to 1 range unclamped, and a window without area gives the centre.
 */
#include "platform/cursor_position.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace
{
    struct ndc_case
    {
        const char* label;
        f64 x, y;
        i32 width, height;
        glm::vec2 expected;
    };

    class CursorToNDC : public ::testing::TestWithParam<ndc_case> {};

    TEST_P(CursorToNDC, MapsTheWindowOntoMinusOneToOneWithYUp)
    {
        const auto& c = GetParam();
        const glm::vec2 ndc = corvane::input::CursorToNDC(c.x, c.y, c.width, c.height);
        EXPECT_FLOAT_EQ(ndc.x, c.expected.x);
        EXPECT_FLOAT_EQ(ndc.y, c.expected.y);
        EXPECT_TRUE(std::isfinite(ndc.x) && std::isfinite(ndc.y));
    }

    // "quarter" pins both formulas: x is 480 / 1920 * 2 - 1 = -0.5, y is 1 - 810 / 1080 * 2 =
    // -0.5.
    INSTANTIATE_TEST_SUITE_P(Table, CursorToNDC, ::testing::Values(
        ndc_case{"top_left", 0, 0, 1920, 1080, {-1, 1}},
        ndc_case{"bottom_right", 1920, 1080, 1920, 1080, {1, -1}},
        ndc_case{"centre", 640, 360, 1280, 720, {0, 0}},
        ndc_case{"quarter", 480, 810, 1920, 1080, {-0.5f, -0.5f}},
        ndc_case{"outside_the_window", -960, 0, 1920, 1080, {-2, 1}},
        ndc_case{"zero_width", 10, 540, 0, 1080, {0, 0}},
        ndc_case{"zero_height", 960, 10, 1920, 0, {0, 0}},
        ndc_case{"negative_size", 10, 10, -5, -5, {0, 0}}),
        [](const auto& info) { return std::string(info.param.label); });
}
