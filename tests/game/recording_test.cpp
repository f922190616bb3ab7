/*
 * Checks how recorded plays are read, with no window or running game. Most tests hand text to
 * Parse through ParseText and compare the events and error messages that come back; the last two
 * go through Load, once with a path that cannot be opened and once with each recording in the
 * source tree. The tests share no changing state, so they can run in any order.
 */
#include "game/recording.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>

namespace
{
    using namespace game_test::replay;

    // The source name given here becomes the start of each error, so the bad-line test's
    // "play.txt:3: " prefix has to change with it.
    recording ParseText(const std::string& text)
    {
        std::istringstream input(text);
        return Parse(input, "play.txt");
    }

    TEST(recording, EveryKindOfEventIsReadInFrameOrder)
    {
        // The comment line and the blank line add no event, so ten lines give eight events. Two
        // events share frame 41: only a frame lower than the previous one is refused.
        const recording read = ParseText("# walk, jump, look\n"
                                         "\n"
                                         "0 press w\n"
                                         "12 press space   # mid-walk\n"
                                         "12 release space\n"
                                         "30 move -15 4\n"
                                         "31 press mouse_right\n"
                                         "40 release mouse_left\n"
                                         "41 release w\n"
                                         "41 press 2\n");
        ASSERT_TRUE(read.Ok()) << read.errors.front();
        // Stops the test here on a wrong count, since the indexing below would otherwise run past
        // the end of the vector.
        ASSERT_EQ(read.events.size(), 8u);
        EXPECT_EQ(read.LastFrame(), 41);

        EXPECT_EQ(read.events[0].kind, event_kind::key_press);
        EXPECT_EQ(read.events[0].key, static_cast<unsigned long>(XK_w));
        EXPECT_EQ(read.events[1].frame, 12);
        EXPECT_EQ(read.events[1].key, static_cast<unsigned long>(XK_space));
        EXPECT_EQ(read.events[2].kind, event_kind::key_release);
        EXPECT_EQ(read.events[3].kind, event_kind::move);
        EXPECT_EQ(read.events[3].dx, -15);
        EXPECT_EQ(read.events[3].dy, 4);
        EXPECT_EQ(read.events[4].kind, event_kind::button_press);
        EXPECT_EQ(read.events[4].button, 3u);
        EXPECT_EQ(read.events[5].kind, event_kind::button_release);
        EXPECT_EQ(read.events[5].button, 1u);
        EXPECT_EQ(read.events[7].key, static_cast<unsigned long>(XK_2));
    }

    TEST(recording, EveryNamedKeyIsFound)
    {
        for (const key_name& entry : key_names)
        {
            const recording read = ParseText("0 press " + std::string(entry.name) + "\n");
            ASSERT_TRUE(read.Ok()) << entry.name;
            EXPECT_EQ(read.events.front().key, entry.key) << entry.name;
        }
    }

    // A line that must be refused, with the reason expected for it.
    struct bad_line
    {
        const char* text;
        const char* reported; // part of the message
    };

    // The bad line is always the third, after a comment and a good line, so the number shows
    // that lines are counted, comments included.
    const bad_line bad_lines[] = {
        {"x press w", "\"x\" is not a frame number"},
        {"-3 press w", "\"-3\" is not a frame number"},
        {"7up press w", "\"7up\" is not a frame number"},
        {"4 press w", "frame 4 comes after frame 5"},
        {"9", "a frame number without an event"},
        {"9 hold w", "unknown event \"hold\""},
        {"9 press", "press needs one key or button name"},
        {"9 release w s", "release needs one key or button name"},
        {"9 press jump", "unknown key \"jump\""},
        {"9 press W", "unknown key \"W\""},
        {"9 press mouse_middle", "unknown key \"mouse_middle\""},
        {"9 move 3", "a move needs two numbers"},
        {"9 move 3 up", "a move needs two whole numbers"},
        {"9 move 1.5 2", "a move needs two whole numbers"},
        {"99999999999999999999 press w", "is not a frame number"},
    };

    TEST(recording, ABadLineIsReportedWithItsNumberAndTheRestIsStillRead)
    {
        for (const bad_line& bad : bad_lines)
        {
            SCOPED_TRACE(bad.text);
            const recording read = ParseText(std::string("# header\n5 press a\n") + bad.text + "\n6 release a\n");
            ASSERT_EQ(read.errors.size(), 1u);
            // Searching backwards from position 0 can match only at the very start, so this is a
            // prefix test.
            EXPECT_EQ(read.errors.front().rfind("play.txt:3: ", 0), 0u) << read.errors.front();
            EXPECT_NE(read.errors.front().find(bad.reported), std::string::npos) << read.errors.front();
            // A refused line leaves no event behind, so its frame does not count either: after "9
            // hold w", frame 6 is compared with the good line's 5 and accepted.
            ASSERT_EQ(read.events.size(), 2u);
            EXPECT_EQ(read.events.back().frame, 6);
        }
    }

    TEST(recording, AMissingFileIsAnErrorNotAnEmptyPlay)
    {
        const recording read = Load("no/such/recording.txt");
        ASSERT_EQ(read.errors.size(), 1u);
        EXPECT_NE(read.errors.front().find("no/such/recording.txt"), std::string::npos);
        EXPECT_TRUE(read.events.empty());
        // With -1, a loop running up to and including the last frame runs no frames at all.
        EXPECT_EQ(read.LastFrame(), -1);
    }

    TEST(recording, EveryCommittedRecordingReads)
    {
        const std::filesystem::path folder = std::filesystem::path(CORVANE_SOURCE_DIR) / "tests/game/recordings";
        int files = 0;
        for (const auto& entry : std::filesystem::directory_iterator(folder))
        {
            if (entry.path().extension() != ".txt") continue;
            ++files;
            const recording read = Load(entry.path().string());
            // The message is built only when the check fails, and then there is at least one error
            // to take.
            EXPECT_TRUE(read.Ok()) << read.errors.front();
            // A file holding only comments reads without errors, so emptiness is checked
            // separately.
            EXPECT_FALSE(read.events.empty()) << entry.path();
        }
        // Without this count, a folder with no .txt files would pass with nothing checked.
        EXPECT_GT(files, 0);
    }
}
