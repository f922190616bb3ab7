/*
 * Exercises a counter fed in two ways, by cursor positions and by batches of stamped motions, and
 * emptied by a take that returns a count and an optional span in seconds. A take clears both, but
 * the last position stays, and later reports are still compared with it.
 */
#include "platform/cursor_report_counter.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace
{
    using corvane::platform::cursor_report_counter;
    using corvane::platform::motion_stamp;

    // Each change of place is a report; a frame takes what came since the frame before.
    TEST(CursorReports, AreChangesOfPlaceCountedUntilAFrameTakesThem)
    {
        cursor_report_counter counter;
        EXPECT_EQ(counter.Take().count, 0u);
        counter.Report({10, 20});
        counter.Report({10, 20});
        counter.Report({11, 20});
        counter.Report({10, 20});
        EXPECT_EQ(counter.Take().count, 3u) << "the same place twice in a row is one report";
        EXPECT_EQ(counter.Take().count, 0u) << "a frame with no motion after one with some";
        counter.Report({10, 20});
        EXPECT_EQ(counter.Take().count, 0u) << "where the last report left the cursor";
    }

    struct span_case
    {
        const char* name;
        std::vector<std::vector<motion_stamp>> peeks; // one a poll
        std::optional<glm::ivec2> warp_point;
        std::optional<f32> span;
    };

    // The motion's time runs from the first motion noted since the last take to the last one,
    // over every poll between.
    TEST(CursorReports, TellHowLongTheMotionBehindThemTook)
    {
        // Stamps are x, y and milliseconds. With a warp point, motions landing on it are left out,
        // so 1000 and 5500 drop and 5000 to 5250 gives 0.25 s. Across the wrap the unsigned
        // difference 0x100 - 0xffffff00 is 0x200, or 512 ms.
        const span_case cases[] = {
            {"no motion noted", {}, std::nullopt, std::nullopt},
            {"one motion", {{{1, 1, 5000}}}, std::nullopt, 0.0f},
            {"one poll", {{{1, 1, 5000}, {2, 1, 5100}, {3, 1, 5900}}}, std::nullopt, 0.9f},
            {"two polls", {{{1, 1, 5000}}, {{2, 1, 5250}}}, std::nullopt, 0.25f},
            {"the hidden cursor brought back", {{{640, 360, 1000}, {1, 1, 5000}, {640, 360, 5500}, {2, 1, 5250}}}, glm::ivec2{640, 360}, 0.25f},
            {"only the hidden cursor brought back", {{{640, 360, 1000}}}, glm::ivec2{640, 360}, std::nullopt},
            {"across the server clock's wrap", {{{1, 1, 0xffffff00u}, {2, 1, 0x100u}}}, std::nullopt, 0.512f},
        };
        for (const span_case& c : cases)
        {
            cursor_report_counter counter;
            for (const auto& peek : c.peeks) counter.NoteWaitingMotions(peek, c.warp_point);
            const std::optional<f32> span = counter.Take().span;
            // An assertion that ends the test, because the comparison below reads the expected
            // span whenever a span came back. Zero and no span are different answers: one motion
            // gives 0, none gives nothing.
            ASSERT_EQ(span.has_value(), c.span.has_value()) << c.name;
            if (span) EXPECT_NEAR(*span, *c.span, 1e-4f) << c.name;
            EXPECT_FALSE(counter.Take().span) << c.name << ": taken once";
        }
    }
}
