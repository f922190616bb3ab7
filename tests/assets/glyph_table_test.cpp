/*
 * Feeds JSON text straight to ParseGlyphTable and checks the resulting map from signed 8-bit codes
 * to glyphs; no GL context or font file is needed. The rules fall into three groups: entries that
 * cannot be used are skipped and counted in the log, unusable members of a good entry read as
 * zero, and text without a single usable glyph gives an empty map and a message. Messages are
 * caught with a log_capture that has to exist before the parse.
 */
#include "assets/glyph_table.h"

#include "serialization/log_capture.h"

#include <gtest/gtest.h>

namespace
{
    using namespace corvane::assets;

    // The fixed name is what the tests look for in the log to see that a message says which font
    // it is about.
    glyph_map Parse(std::string_view text) { return ParseGlyphTable(text, "fonts/arial.json"); }

    TEST(GlyphTable, FillsEveryFieldOfAGlyph)
    {
        const glyph_map glyphs = Parse(R"({"chars": [{"id": 65, "x": 10, "y": 20, "width": 7.5, "height": 9,
            "xoffset": -1.25, "yoffset": 3, "xadvance": 8, "page": 0, "chnl": 15}]})");
        ASSERT_EQ(glyphs.size(), 1u);
        const glyph& a = glyphs.at('A');
        EXPECT_EQ(a.position, glm::vec2(10, 20));
        EXPECT_EQ(a.size, glm::vec2(7.5f, 9));
        EXPECT_EQ(a.offset, glm::vec2(-1.25f, 3));
        EXPECT_EQ(a.advance, 8);
    }

    TEST(GlyphTable, CodesAbove127AreNegativeKeys)
    {
        // Codes wrap to the signed range by subtracting 256: 200 becomes -56 and 255 becomes -1.
        // Id 0 is a valid code and has to be told apart from a missing id.
        const glyph_map glyphs = Parse(R"({"chars": [{"id": 200, "xadvance": 4}, {"id": 255, "xadvance": 5}, {"id": 0}]})");
        EXPECT_EQ(glyphs.at(-56).advance, 4);
        EXPECT_EQ(glyphs.at(-1).advance, 5);
        EXPECT_TRUE(glyphs.contains(0));
    }

    TEST(GlyphTable, IdsOutsideEightBitsAreSkipped)
    {
        serial_test::log_capture log;
        // Cut to eight bits, 321 would be 321 - 256 = 65 and overwrite the 'A' before it. The
        // other three are one below the range, one above it and a number too large for 32 bits,
        // which makes the four skipped glyphs of the message.
        const glyph_map glyphs = Parse(R"({"chars": [{"id": 65, "xadvance": 1}, {"id": 321, "xadvance": 2}, {"id": -1, "xadvance": 3},
            {"id": 256}, {"id": 99999999999}]})");
        ASSERT_EQ(glyphs.size(), 1u);
        EXPECT_EQ(glyphs.at('A').advance, 1) << "321 would have landed on 65";
        EXPECT_NE(log.Text().find("4 glyphs"), std::string::npos) << log.Text();
    }

    // A glyph without an id landed on code 0, one after the other, and a size no float holds
    // became infinite.
    TEST(GlyphTable, GlyphsWithoutAnIdOrWithUnholdableSizesAreSkippedAndCounted)
    {
        struct skip_case
        {
            const char* glyphs;
            const char* said;
        };
        // A float ends near 3.403e38, so 3.5e38 is just too large while the 3.4e38 of the good
        // glyph below still fits. Each case holds four bad glyphs, matching the count in its
        // message.
        const skip_case cases[] = {
            {R"({"x": 1, "xadvance": 9}, {"x": 2}, {"id": "B"}, {"id": 66.5})", "4 glyphs without an integer \"id\" are skipped"},
            {R"({"id": 66, "width": 1e39}, {"id": 67, "yoffset": -1e39}, {"id": 68, "height": 3.5e38}, {"id": 69, "xoffset": 1e300})",
             "4 glyphs with a size or offset beyond what a float holds are skipped"},
        };
        for (const skip_case& c : cases)
        {
            serial_test::log_capture log;
            // Each case follows a good 'A', which shows that skipping bad entries does not lose
            // the good one beside them.
            const glyph_map glyphs = Parse(std::string(R"({"chars": [{"id": 65, "xadvance": 1, "width": 3.4e38}, )") + c.glyphs + "]}");
            ASSERT_EQ(glyphs.size(), 1u) << c.glyphs;
            EXPECT_EQ(glyphs.at('A').advance, 1);
            EXPECT_EQ(glyphs.at('A').size.x, 3.4e38f) << "the largest sizes a float holds are kept";
            EXPECT_NE(log.Text().find("\"fonts/arial.json\": " + std::string(c.said)), std::string::npos) << log.Text();
        }
    }

    TEST(GlyphTable, LaterGlyphOfACodeReplacesTheEarlier)
    {
        const glyph_map glyphs = Parse(R"({"chars": [{"id": 66, "x": 1, "width": 5}, {"id": 66, "x": 2}]})");
        EXPECT_EQ(glyphs.at('B').position.x, 2.0f);
        EXPECT_EQ(glyphs.at('B').size.x, 0.0f) << "nothing of the earlier glyph stays";
    }

    TEST(GlyphTable, MissingOrMistypedMembersReadAsZero)
    {
        // The entries 7, "x" and null are no objects and are passed over. In the glyph itself 1.5
        // and 3.5 are not integers, while "2" and "wide" are strings, so every one of these
        // members falls back to zero and the glyph is still kept.
        const glyph_map glyphs = Parse(R"({"chars": [7, "x", {"id": 67, "x": 1.5, "y": "2", "width": "wide", "xadvance": 3.5}, null]})");
        ASSERT_EQ(glyphs.size(), 1u);
        const glyph& c = glyphs.at('C');
        EXPECT_EQ(c.position, glm::vec2(0, 0)) << "x and y must be integers";
        EXPECT_EQ(c.size, glm::vec2(0, 0));
        EXPECT_EQ(c.advance, 0);
    }

    TEST(GlyphTable, UnusableTextGivesNoGlyphsWithAMessage)
    {
        // Wrong shapes once parsed: "chars" entries that are no objects, nested past any glyph
        // table's depth, or none at all; each used to give a font without text and no line.
        const std::string nested_chars = "{\"chars\": [" + std::string(200, '[') + std::string(200, ']') + "]}";
        const std::string nested_glyph = R"({"chars": [{"id": 65, "x": )" + std::string(200, '[') + std::string(200, ']') + "}]}";
        // The long run of opening brackets is for the parser's depth: one call for each bracket
        // without a limit could use up the stack. The nested texts close all their brackets, so
        // they are well-formed JSON and must be turned down for their depth or shape.
        const std::string texts[] = {"", "{", "[1, 2]", R"({"chars": {}})", R"({"glyphs": []})", "{\"chars\": [] } trailing",
                                     std::string(100000, '['), R"({"chars": [1, "A", [{"id": 65}], null]})", R"({"chars": []})",
                                     nested_chars, nested_glyph};
        for (const std::string& text : texts)
        {
            // A capture for each text, so that every one of them has to produce its own message.
            serial_test::log_capture log;
            EXPECT_TRUE(Parse(text).empty()) << text.substr(0, 40);
            EXPECT_NE(log.Text().find("fonts/arial.json"), std::string::npos) << text.substr(0, 40);
        }
    }
}
