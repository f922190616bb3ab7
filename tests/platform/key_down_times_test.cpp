/*
 * Feeds key presses and releases with their times to key_down_times and checks the share of each
 * frame the key was down. Note records an event, EndFrame closes the frame at the given time and
 * opens the next, and Take hands over the closed frame's shares once. The table test starts afresh
 * for each case and looks at a single frame, while the last test keeps one object through several
 * frames to check what carries over.
 */
#include "platform/key_down_times.h"

#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <vector>

namespace
{
    using namespace corvane;
    using input::device::down_share;

    struct key_event
    {
        std::optional<f64> at; // none: the window could not tell
        bool down;
    };

    // The expected values stand in the order from, held, whole; the first two are fractions of the
    // 2 s frame, not seconds.
    struct share_case
    {
        const char* name;
        bool down_before; // the key was down when the frame from 10 s to 12 s began
        std::vector<key_event> events;
        down_share expected;
    };

    constexpr i32 key = 3;

    // One frame from 10 s to 12 s on the window's clock.
    down_share ShareOf(const share_case& c)
    {
        input::device::key_down_times<8> times;
        if (c.down_before) times.Note(key, true, 9.0);
        // Closing at 10 s sets where the measured frame begins, and the Take after it clears that
        // earlier result, so the later Take can only report the frame up to 12 s.
        times.EndFrame(10.0);
        std::array<down_share, 8> shares;
        times.Take(shares);
        for (const key_event& event : c.events) times.Note(key, event.down, event.at);
        times.EndFrame(12.0);
        EXPECT_TRUE(times.Take(shares));
        EXPECT_FALSE(times.Take(shares)) << "the shares are taken once";
        return shares[key];
    }

    TEST(KeyDownTimes, EachFrameHasTheShareOfItTheKeyWasDownAndWhenItBegan)
    {
        // For the tap, from is (10.5 - 10) / 2 = 0.25 and held is (11.1 - 10.5) / 2 = 0.3. A key
        // let go at 10.4 and pressed again at 11.0 was down for 0.4 + 1.0 s, which gives 0.7, with
        // from at 0 because it was down at the start. A press at 9.5 counts from 10 s. With no
        // time, a press counts as at the frame's end and a release as at its beginning, so neither
        // adds to held.
        const share_case cases[] = {
            {"up all through", false, {}, {0.0f, 0.0f, false}},
            {"down all through", true, {}, {0.0f, 1.0f, true}},
            {"a tap within the frame", false, {{10.5, true}, {11.1, false}}, {0.25f, 0.3f, false}},
            {"pressed late in the frame", false, {{11.5, true}}, {0.75f, 0.25f, false}},
            {"let go early in the frame", true, {{10.4, false}}, {0.0f, 0.2f, false}},
            {"let go and pressed again", true, {{10.4, false}, {11.0, true}}, {0.0f, 0.7f, false}},
            {"two taps, counted from the first", false, {{10.2, true}, {10.4, false}, {11.0, true}, {11.2, false}}, {0.1f, 0.2f, false}},
            {"repeats of a held key", false, {{11.0, true}, {11.5, true}, {11.8, true}}, {0.5f, 0.5f, false}},
            {"events from before the frame, delivered late", false, {{9.5, true}, {10.5, false}}, {0.0f, 0.25f, false}},
            // Events of no known time make no more of a walk than the frames the key was seen held.
            {"a press of no known time", false, {{std::nullopt, true}}, {1.0f, 0.0f, false}},
            {"a release of no known time", true, {{std::nullopt, false}}, {0.0f, 0.0f, false}},
            {"a tap of no known time", false, {{std::nullopt, true}, {std::nullopt, false}}, {1.0f, 0.0f, false}},
        };
        for (const share_case& c : cases)
        {
            const down_share got = ShareOf(c);
            EXPECT_NEAR(got.from, c.expected.from, 1e-6f) << c.name;
            EXPECT_NEAR(got.held, c.expected.held, 1e-6f) << c.name;
            EXPECT_EQ(got.whole, c.expected.whole) << c.name;
        }
    }

    TEST(KeyDownTimes, AHoldOverFramesIsSharedBetweenThemAndKeysOutsideTheArraysAreIgnored)
    {
        input::device::key_down_times<8> times;
        std::array<down_share, 8> shares;
        EXPECT_FALSE(times.Take(shares)) << "no frame closed yet";
        times.EndFrame(1.0);
        // The keys -1 and 8 lie just outside the eight slots, one on each side.
        times.Note(-1, true, 1.5);
        times.Note(8, true, 1.5);
        times.Note(key, true, 1.5);
        times.EndFrame(2.0);
        ASSERT_TRUE(times.Take(shares));
        EXPECT_NEAR(shares[key].held, 0.5f, 1e-6f);
        EXPECT_NEAR(shares[key].from, 0.5f, 1e-6f);
        // No event arrives between 2 s and 3 s, so the whole share comes from the hold carried
        // over.
        times.EndFrame(3.0);
        ASSERT_TRUE(times.Take(shares));
        EXPECT_TRUE(shares[key].whole);
        times.Note(key, false, 3.25);
        times.EndFrame(4.0);
        ASSERT_TRUE(times.Take(shares));
        EXPECT_NEAR(shares[key].held, 0.25f, 1e-6f);
        EXPECT_EQ(shares[key].from, 0.0f);
        EXPECT_FALSE(shares[key].whole);
        // A release must carry over too: the next frame starts with the key up.
        times.EndFrame(5.0);
        ASSERT_TRUE(times.Take(shares));
        EXPECT_EQ(shares[key].held, 0.0f);
    }
}
