#include "platform/printable.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
    using corvane::platform::IsPrintableLine;
    using corvane::platform::Printable;
    using corvane::platform::PrintableLine;
    using corvane::platform::PrintableLineOfStart;

    struct printable_case
    {
        const char* name;
        std::string raw;
        std::string shown;
    };

    const printable_case printable_cases[] = {
        {"PlainTextAsItIs", "Level1-A/Splash.json", "Level1-A/Splash.json"},
        {"LettersBeyondAsciiAsTheyAre", "Z\xc3\xbcrich \xe2\x80\xa6 \xf0\x9f\x8e\xae", "Z\xc3\xbcrich \xe2\x80\xa6 \xf0\x9f\x8e\xae"},
        {"LineBreaksEscaped", "a\nerror: b\r\tc", "a\\nerror: b\\r\\tc"},
        {"LineAndParagraphSeparatorsEscaped", "a\u2028b\u2029c\u2027", "a\\u2028b\\u2029c\u2027"},
        {"TerminalControlsEscaped", std::string("\x1b[2J\x07\x7f") + '\0', "\\x1b[2J\\x07\\x7f\\x00"},
        {"C1ControlsEscaped", "\xc2\x9b" "2J", "\\xc2\\x9b2J"},
        {"BytesThatAreNotUtf8Escaped", "\xff\xc3(\xe2\x82", "\\xff\\xc3(\\xe2\\x82"},
        {"OverlongAndSurrogateFormsEscaped", "\xc0\xaf\xed\xa0\x80", "\\xc0\\xaf\\xed\\xa0\\x80"},
        // A name of megabytes would make a line of megabytes: a few hundred bytes say which.
        {"LongNameCutWithItsLength", std::string(65536, 'a'), std::string(256, 'a') + "\xe2\x80\xa6 (65536 bytes in all)"},
        {"NameOfTheLimitWhole", std::string(256, 'a'), std::string(256, 'a')},
        {"CutKeepsALetterWhole", std::string(255, 'a') + "\xc3\xa9tude", std::string(255, 'a') + "\xc3\xa9\xe2\x80\xa6 (261 bytes in all)"},
    };

    class PrintableText : public ::testing::TestWithParam<printable_case>
    {
    };

    INSTANTIATE_TEST_SUITE_P(Texts, PrintableText, ::testing::ValuesIn(printable_cases), [](const auto& info) { return std::string(info.param.name); });

    TEST_P(PrintableText, ShowsEveryByteOnOneLineOfText)
    {
        EXPECT_EQ(Printable(GetParam().raw), GetParam().shown);
    }

    // A message quotes names through Printable and its logger escapes the whole message again:
    // the second escaping must leave the first alone.
    TEST_P(PrintableText, AWholeLineLeavesAnEscapedNameAsItIs)
    {
        const std::string shown = Printable(GetParam().raw);
        EXPECT_EQ(PrintableLine(shown, 4096), shown);
        if (GetParam().raw.size() <= corvane::platform::max_printable_bytes)
            EXPECT_EQ(PrintableLine(GetParam().raw, 4096), GetParam().shown) << "a line is escaped as a name is";
    }

    // The logger passes a line the fast check calls printable to its sinks unescaped, so the
    // check must draw the escaper's line at every byte: a byte alone, between plain letters (where
    // the check looks at a byte at a time), and after a lead byte (the characters it decodes).
    TEST(IsPrintableLine, AgreesWithTheEscaperAtEveryByte)
    {
        struct boundary_case
        {
            std::string text;
            bool printable;
        };
        const boundary_case boundaries[] = {
            {"a\x1f" "b", false},  {"a\x20" "b", true}, {"a\x7e" "b", true},          {"a\x7f" "b", false},
            {"a\x80" "b", false},  {"\xc2\x9f", false}, {"\xc2\xa0", true},           {"\xe2\x80\xa7", true},
            {"\xe2\x80\xa8", false}, {"\xff", false},  {std::string(1, '\0'), false},
        };
        for (const boundary_case& c : boundaries)
            EXPECT_EQ(IsPrintableLine(c.text, 4096), c.printable) << Printable(c.text);

        for (int first = 0; first < 256; ++first)
        {
            const std::string alone(1, static_cast<char>(first));
            for (const std::string& text : {alone, "a" + alone + "b"})
                EXPECT_EQ(IsPrintableLine(text, 4096), PrintableLine(text, 4096) == text) << Printable(text);
            for (int second = 0; second < 256; ++second)
            {
                const std::string pair{static_cast<char>(first), static_cast<char>(second)};
                ASSERT_EQ(IsPrintableLine(pair, 4096), PrintableLine(pair, 4096) == pair) << Printable(pair);
            }
        }
    }

    TEST(PrintableLine, ALongLineIsCutWhereItsEscapedTextReachesTheBound)
    {
        EXPECT_EQ(PrintableLine(std::string(5000, 'a'), 4096), std::string(4096, 'a') + "\xe2\x80\xa6 (5000 bytes in all)");
        EXPECT_EQ(PrintableLine(std::string(4096, 'a'), 4096), std::string(4096, 'a'));
        // Escapes count at their escaped length, so a line of control bytes is no longer.
        std::string escapes;
        for (int i = 0; i < 1024; ++i) escapes += "\\x1b";
        EXPECT_EQ(PrintableLine(std::string(5000, '\x1b'), 4096), escapes + "\xe2\x80\xa6 (5000 bytes in all)");
    }

    // A message of megabytes (a script's Debug.Log) costs the log a line's memory, not its own.
    TEST(PrintableLine, TakesMemoryForTheLineNotForTheWholeText)
    {
        EXPECT_LT(PrintableLine(std::string(std::size_t{1} << 24, '\x01'), 4096).capacity(), std::size_t{64} << 10);
        EXPECT_LT(PrintableLine(std::string(std::size_t{1} << 24, 'a'), 4096).capacity(), std::size_t{64} << 10);
    }

    // A writer that keeps only the start of a line it never ends hands that start and the whole
    // length; the line it gets back, note and all, stays within the bound a logger cuts at.
    TEST(PrintableLineOfStart, ShowsTheKeptStartAndTheWholeLengthWithinTheBound)
    {
        const struct
        {
            const char* name;
            std::string start;
            std::size_t whole_bytes;
            std::size_t max_bytes;
            std::string shown;
        } cases[] = {
            {"a whole line as PrintableLine shows it", "a\tb\xe2\x80\xa8", 6, 16, "a\\tb\\u2028"},
            {"a whole line of the bound", std::string(40, 'a'), 40, 40, std::string(40, 'a')},
            {"a longer text", std::string(100, 'a'), 5000, 40, std::string(17, 'a') + "\xe2\x80\xa6 (5000 bytes in all)"},
            {"a whole line whose escapes pass the bound", std::string(20, '\x1b'), 20, 40, "\\x1b\\x1b\\x1b\\x1b\xe2\x80\xa6 (20 bytes in all)"},
            {"a letter that would pass the bound left out", std::string(16, 'a') + "\xc3\xa9zz", 100, 39, std::string(16, 'a') + "\xe2\x80\xa6 (100 bytes in all)"},
            {"an escape that would pass the bound left out", std::string(16, 'a') + "\xe2\x80\xa8", 100, 39, std::string(16, 'a') + "\xe2\x80\xa6 (100 bytes in all)"},
            {"a start shorter than the bound", "progress 7", 104857600, 4096, "progress 7\xe2\x80\xa6 (104857600 bytes in all)"},
        };
        for (const auto& c : cases)
        {
            SCOPED_TRACE(c.name);
            const std::string shown = PrintableLineOfStart(c.start, c.whole_bytes, c.max_bytes);
            EXPECT_EQ(shown, c.shown);
            EXPECT_TRUE(IsPrintableLine(shown, c.max_bytes)) << "a logger of the bound would cut it again";
        }
    }

    // Whatever more of the text the writer kept, the line is the same: it begins as PrintableLine
    // shows the whole text and ends with the note, every byte within the bound.
    TEST(PrintableLineOfStart, AgreesWithPrintableLineOnWhatItShows)
    {
        for (const std::string& text : {std::string(9000, 'a'), std::string(9000, '\x1b'), std::string(3000, '\xe2') + std::string(6000, 'a'),
                                        "\xf0\x9f\x8e\xae\n\xe2\x80\xa8" + std::string(9000, 'z')})
        {
            SCOPED_TRACE(Printable(text));
            const std::string whole = PrintableLine(text, 1 << 20);
            const std::string shown = PrintableLineOfStart(text.substr(0, 4096), text.size(), 4096);
            const std::string note = "\xe2\x80\xa6 (" + std::to_string(text.size()) + " bytes in all)";
            EXPECT_TRUE(IsPrintableLine(shown, 4096));
            ASSERT_TRUE(shown.ends_with(note)) << shown.substr(shown.size() - 40);
            const std::string start = shown.substr(0, shown.size() - note.size());
            EXPECT_GT(start.size(), 4096 - note.size() - 6) << "only what does not fit is left out";
            EXPECT_TRUE(whole.starts_with(start));
            for (const std::size_t kept : {std::size_t{4100}, std::size_t{8000}, text.size()})
                EXPECT_EQ(PrintableLineOfStart(text.substr(0, kept), text.size(), 4096), shown) << kept;
        }
    }
}
