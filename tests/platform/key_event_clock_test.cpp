/*
 * Checks how key_event_clock turns the server's millisecond stamps into seconds on the window's
 * clock. Expect takes the waiting events with both clocks' readings at the poll, and each TimeOf
 * uses up the next waiting event of that key and direction. A new Expect replaces what was left.
 */
#include "platform/key_event_clock.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace
{
    using namespace corvane;
    using platform::key_stamp;

    TEST(KeyEventClock, EachCallbackGetsTheTimeOfItsEventBeforeThePoll)
    {
        platform::key_event_clock clock;
        // The server's clock read 5000 ms at the poll, at 100 s on the window's clock.
        const std::vector<key_stamp> waiting{{40, true, 4200}, {41, true, 4500}, {40, false, 4500}, {40, true, 4900}};
        // The stamp 4200 is 800 ms before the reading of 5000, so its event happened at 100.0 -
        // 0.8 = 99.2 s.
        clock.Expect(waiting, 5000, 100.0);
        EXPECT_DOUBLE_EQ(clock.TimeOf(40, true).value_or(0), 99.2);
        EXPECT_DOUBLE_EQ(clock.TimeOf(40, false).value_or(0), 99.5);
        EXPECT_DOUBLE_EQ(clock.TimeOf(41, true).value_or(0), 99.5) << "each key keeps its own order";
        EXPECT_DOUBLE_EQ(clock.TimeOf(40, true).value_or(0), 99.9);
        EXPECT_EQ(clock.TimeOf(40, false), std::nullopt) << "an event that was not waiting has no known time";
        EXPECT_EQ(clock.TimeOf(42, true), std::nullopt);
    }

    TEST(KeyEventClock, EventsTheWindowDroppedAreSkippedAndTheClockMayWrap)
    {
        platform::key_event_clock clock;
        // An auto-repeat told as a release and a press at once; the window reports the press only.
        const std::vector<key_stamp> waiting{{40, false, 0xfffffe70}, {40, true, 0xfffffe70}, {40, false, 100}};
        // The stamp 0xfffffe70 is 400 ms before the 32-bit wrap and the reading is 600 ms after
        // it, so the event is 1000 ms old. Asking for the press passes over the release before it,
        // and the next release then gets stamp 100, which is 500 ms old.
        clock.Expect(waiting, 600, 10.0);
        EXPECT_DOUBLE_EQ(clock.TimeOf(40, true).value_or(0), 9.0);
        EXPECT_DOUBLE_EQ(clock.TimeOf(40, false).value_or(0), 9.5);

        clock.Expect(std::vector<key_stamp>{{40, true, 700}}, 600, 20.0);
        EXPECT_DOUBLE_EQ(clock.TimeOf(40, true).value_or(0), 20.0) << "a stamp after the clock's reading is the poll's moment";

        clock.Expect(std::vector<key_stamp>{{40, true, 100}}, 600, 30.0);
        clock.Expect();
        EXPECT_EQ(clock.TimeOf(40, true), std::nullopt) << "what the last poll left is dropped";
    }
}
