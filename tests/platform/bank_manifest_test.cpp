/*
 * Feeds JSON bank manifests, mostly built as text in memory, to the manifest reader and checks
 * both what it returns and what it logs. Two outcomes are kept apart: a bad entry costs only that
 * entry, while text that is no manifest at all gives no result. Most tests wrap their entries with
 * one helper, start a log capture before reading, then compare the surviving events and search the
 * captured text. The message wording is therefore part of what is tested, and rewording a log line
 * in the reader breaks these tests.
 */
#include "platform/audio/bank_manifest.h"
#include "serialization/log_capture.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace
{
    using namespace corvane::audio;

    // Puts the entries into the "Events" array as they are, so the caller writes the commas
    // between them and may pass entries that are not objects.
    std::string Manifest(const std::string& events) { return "{ \"Events\": [ " + events + " ] }"; }

    TEST(BankManifest, EventKeepsEverySettingAndDefaultsWhatIsLeftOut)
    {
        const auto manifest = ReadBankManifest(Manifest(R"(
            { "Path": "event:/Music/LevelOne", "File": "music/LevelOne.ogg", "Loop": true, "3D": true,
              "Gain": 0.5, "Min Distance": 2, "Max Distance": 30, "Fade Out": 1.5 },
            { "Path": "event:/SFX/Shoot", "File": "sfx/Shoot.ogg" })"), "test");
        // These two stop the test on failure, because the lines below dereference the result and
        // index both events.
        ASSERT_TRUE(manifest);
        ASSERT_EQ(manifest->events.size(), 2u);

        const bank_event& music = manifest->events[0];
        EXPECT_EQ(music.path, "event:/Music/LevelOne");
        EXPECT_EQ(music.file, "music/LevelOne.ogg");
        EXPECT_TRUE(music.loop);
        EXPECT_TRUE(music.is_3d);
        EXPECT_FLOAT_EQ(music.gain, 0.5f);
        EXPECT_FLOAT_EQ(music.min_distance, 2.0f);
        EXPECT_FLOAT_EQ(music.max_distance, 30.0f);
        EXPECT_FLOAT_EQ(music.fade_out, 1.5f);

        const bank_event& shot = manifest->events[1];
        // The second event is compared with a default-constructed one instead of literal numbers,
        // so a changed default needs no change here.
        const bank_event defaults;
        EXPECT_FALSE(shot.loop);
        EXPECT_FALSE(shot.is_3d);
        EXPECT_EQ(shot.gain, defaults.gain);
        EXPECT_EQ(shot.min_distance, defaults.min_distance);
        EXPECT_EQ(shot.max_distance, defaults.max_distance);
        EXPECT_EQ(shot.fade_out, defaults.fade_out);
    }

    struct refused_event
    {
        // Becomes the suffix of the test's name, so it must be unique in the table and hold only
        // letters, digits and underscores.
        const char* name;
        const char* json;
    };
    // Lets the test framework print a failing case by its name.
    std::ostream& operator<<(std::ostream& out, const refused_event& c) { return out << c.name; }

    const refused_event refused_events[] = {
        {"NotAnObject", R"("event:/SFX/A")"},
        {"NoPath", R"({ "File": "a.ogg" })"},
        {"NoFile", R"({ "Path": "event:/SFX/A" })"},
        {"EmptyFile", R"({ "Path": "event:/SFX/A", "File": "" })"},
        {"PathNotText", R"({ "Path": 3, "File": "a.ogg" })"},
        {"PathWithoutPrefix", R"({ "Path": "SFX/A", "File": "a.ogg" })"},
        {"PathOnlyPrefix", R"({ "Path": "event:/", "File": "a.ogg" })"},
        {"PathWithNull", R"({ "Path": "event:/SFX/A\u0000B", "File": "a.ogg" })"},
        {"AbsoluteFile", R"({ "Path": "event:/SFX/A", "File": "/etc/passwd" })"},
        {"FileLeavingTheFolder", R"({ "Path": "event:/SFX/A", "File": "sfx/../../secret.ogg" })"},
        {"FileWithBackslash", R"({ "Path": "event:/SFX/A", "File": "..\\a.ogg" })"},
        {"LoopNotBool", R"({ "Path": "event:/SFX/A", "File": "a.ogg", "Loop": 1 })"},
        {"GainNegative", R"({ "Path": "event:/SFX/A", "File": "a.ogg", "Gain": -0.1 })"},
        {"GainTooLoud", R"({ "Path": "event:/SFX/A", "File": "a.ogg", "Gain": 100 })"},
        {"GainNotNumber", R"({ "Path": "event:/SFX/A", "File": "a.ogg", "Gain": "loud" })"},
        {"MinDistanceZero", R"({ "Path": "event:/SFX/A", "File": "a.ogg", "Min Distance": 0 })"},
        {"MaxBelowMin", R"({ "Path": "event:/SFX/A", "File": "a.ogg", "Min Distance": 5, "Max Distance": 4 })"},
        {"FadeOutTooLong", R"({ "Path": "event:/SFX/A", "File": "a.ogg", "Fade Out": 60 })"},
    };

    struct refused : ::testing::TestWithParam<refused_event> {};

    TEST_P(refused, EventIsLeftOutWithAMessageAndTheOthersKept)
    {
        serial_test::log_capture log;
        // The refused entry sits between two valid ones, which shows that reading goes on after
        // it. Its zero-based index is 1, the number expected in the message.
        const auto manifest = ReadBankManifest(
            Manifest(std::string(R"({ "Path": "event:/SFX/Before", "File": "b.ogg" }, )") + GetParam().json
                     + R"(, { "Path": "event:/SFX/After", "File": "c.ogg" })"),
            "test.bank");
        ASSERT_TRUE(manifest);
        ASSERT_EQ(manifest->events.size(), 2u);
        EXPECT_EQ(manifest->events[0].path, "event:/SFX/Before");
        EXPECT_EQ(manifest->events[1].path, "event:/SFX/After");
        EXPECT_NE(log.Text().find("\"test.bank\": event 1 left out"), std::string::npos) << log.Text();
    }

    INSTANTIATE_TEST_SUITE_P(Events, refused, ::testing::ValuesIn(refused_events),
                             [](const auto& info) { return std::string(info.param.name); });

    // The first event with a path wins: "one.ogg" stays, and the later entry is dropped with a
    // message instead of replacing it.
    TEST(BankManifest, SecondEventWithTheSamePathIsLeftOut)
    {
        serial_test::log_capture log;
        const auto manifest = ReadBankManifest(Manifest(R"({ "Path": "event:/SFX/A", "File": "one.ogg" },
                                                           { "Path": "event:/SFX/A", "File": "two.ogg" })"), "test");
        ASSERT_TRUE(manifest);
        ASSERT_EQ(manifest->events.size(), 1u);
        EXPECT_EQ(manifest->events[0].file, "one.ogg");
        EXPECT_NE(log.Text().find("already an event of this bank"), std::string::npos);
    }

    std::size_t Occurrences(const std::string& text, const std::string& part)
    {
        // The search resumes one character after each match, so overlapping matches count too:
        // "aa" is found twice in "aaa".
        std::size_t count = 0;
        for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
        return count;
    }

    // A bank of millions of invalid entries once wrote a line for each, hundreds of megabytes
    // of log: every entry counts against the event limit and the refusals past the first few
    // are counted, not named.
    TEST(BankManifest, RefusalsAreNamedUpToAFewThenCounted)
    {
        const std::string valid = R"({ "Path": "event:/SFX/Kept", "File": "k.ogg" })";
        // Joins copies of one entry with commas; three of "0" give "0, 0, 0". A bare 0 is valid
        // JSON but not an object, so each copy is refused for the same reason.
        const auto entries = [](std::size_t count, const std::string& entry) {
            std::string list;
            for (std::size_t i = 0; i < count; ++i) list += (i ? ", " : "") + entry;
            return list;
        };
        // Three refusals stay under the five that are named, so no total is logged; six give five
        // named lines and a total. With 4096 refused entries ahead of it, the valid one is the
        // 4097th and is never read, so nothing is kept. Fifty thousand entries still give a total
        // of 4096, since counting stops at the limit.
        const struct
        {
            const char* label;
            std::string events;
            std::size_t kept;
            // Refusals that get a log line of their own.
            std::size_t named;
            const char* count_line; // empty: none
            bool over_the_limit;
        } cases[] = {
            {"a few refused", entries(3, "0") + ", " + valid, 1, 3, "", false},
            {"one more than are named", entries(named_refusals_per_bank + 1, "0"), 0, named_refusals_per_bank,
             "6 events left out in all, the first 5 named above", false},
            {"as many as the limit, then a valid one", entries(max_bank_events, "0") + ", " + valid, 0, named_refusals_per_bank,
             "4096 events left out in all", true},
            {"fifty thousand refused", entries(50000, "0"), 0, named_refusals_per_bank, "4096 events left out in all", true},
        };
        for (const auto& c : cases)
        {
            // A new capture for each case keeps the counts below to one bank's messages.
            serial_test::log_capture log;
            const auto manifest = ReadBankManifest(Manifest(c.events), "flood.bank");
            ASSERT_TRUE(manifest) << c.label;
            EXPECT_EQ(manifest->events.size(), c.kept) << c.label;
            EXPECT_EQ(Occurrences(log.Text(), "left out: it is not an object"), c.named) << c.label;
            if (*c.count_line) EXPECT_EQ(Occurrences(log.Text(), c.count_line), 1u) << c.label << ": " << log.Text();
            else EXPECT_EQ(log.Text().find("in all"), std::string::npos) << c.label << ": " << log.Text();
            // Compares both ways: the limit message must appear when expected and be absent
            // otherwise.
            EXPECT_EQ(log.Text().find("only the first 4096 are read") != std::string::npos, c.over_the_limit) << c.label;
        }
    }

    TEST(BankManifest, TextThatIsNoManifestLoadsNothing)
    {
        // The space after \x02 matters: without it the "b" of "binary" would be read as another
        // hex digit of the escape.
        for (const char* text : {"", "not json", "[]", "{}", R"({ "Events": {} })", R"({ "Events": [ )",
                                 "\x01\x02 binary bank"})
        {
            serial_test::log_capture log;
            // No result at all, unlike a bank whose entries were all refused, which still gives a
            // manifest with zero events.
            EXPECT_FALSE(ReadBankManifest(text, "bad.bank")) << text;
            EXPECT_NE(log.Text().find("\"bad.bank\" not loaded"), std::string::npos) << text;
        }
    }

    TEST(BankManifest, DeepNestingIsRefusedWithoutExhaustingTheStack)
    {
        // The brackets balance, so the depth of 100000 arrays is what must be refused, not broken
        // syntax. A parser that recursed once per level without a limit could run out of stack
        // here.
        const std::string deep = std::string(100000, '[') + std::string(100000, ']');
        serial_test::log_capture log;
        EXPECT_FALSE(ReadBankManifest(Manifest(deep), "deep"));
        EXPECT_NE(log.Text().find("\"deep\" not loaded: values nest deeper"), std::string::npos) << log.Text();
    }

    TEST(BankManifest, MissingFileIsLogged)
    {
        serial_test::log_capture log;
        EXPECT_FALSE(ReadBankManifestFile("/nonexistent/Master.bank"));
        EXPECT_NE(log.Text().find("\"/nonexistent/Master.bank\" not loaded: the file cannot be read"), std::string::npos) << log.Text();
    }
}
