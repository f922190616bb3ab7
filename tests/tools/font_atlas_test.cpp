/*
 * Bakes real fonts into an atlas and checks the glyph boxes, the pixels, the JSON table and the
 * written files against each other. The parameterised tests run once for each of two game fonts,
 * loaded in SetUp and skipped where the font is not installed. The FontBaker tests cover refused
 * input, the fonts at the game's own sizes and the pair of files on disk.
 */
#include "font_atlas.h"

#include "byte_reader.h"

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace
{
    using namespace corvane::authoring;

    // The fonts come from Debian packages that scripts/install-deps installs.
    const char* const sans = game_fonts[0].source;
    // The suite below names its cases by position, so these two must stay in the order it lists
    // them.
    const char* const rounded = game_fonts[1].source;

    // A missing file gives an empty buffer, not an error, so tests look for the font before they
    // read it.
    std::vector<u8> ReadFile(const std::filesystem::path& path)
    {
        std::ifstream file(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    }

    class FontAtlas : public ::testing::TestWithParam<const char*>
    {
    protected:
        // A skip in SetUp also keeps the test body from running, so the bodies can count on a
        // loaded font.
        void SetUp() override
        {
            if (!std::filesystem::exists(GetParam())) GTEST_SKIP() << GetParam() << " is not installed (scripts/install-deps)";
            font = ReadFile(GetParam());
        }
        std::vector<u8> font;
    };

    TEST_P(FontAtlas, EveryPrintableCharacterHasItsOwnBoxInsideTheAtlas)
    {
        const auto atlas = BakeFont(font, 48.0f);
        ASSERT_TRUE(atlas.has_value());
        ASSERT_EQ(atlas->image.width, font_atlas_size);
        // Both ends of the character range are included, hence the + 1.
        ASSERT_EQ(atlas->glyphs.size(), std::size_t{last_baked_character - first_baked_character + 1});
        for (std::size_t i = 0; i < atlas->glyphs.size(); ++i)
        {
            const baked_glyph& g = atlas->glyphs[i];
            // Glyphs lie in character order without gaps, which is what lets a glyph be found at
            // its character minus first_baked_character.
            EXPECT_EQ(g.id, first_baked_character + static_cast<int>(i));
            EXPECT_GE(g.x, 0);
            EXPECT_GE(g.y, 0);
            EXPECT_LE(g.x + g.width, static_cast<int>(font_atlas_size));
            EXPECT_LE(g.y + g.height, static_cast<int>(font_atlas_size));
            EXPECT_GT(g.xadvance, 0) << char(g.id);
            if (g.id != ' ') EXPECT_GT(g.width * g.height, 0) << char(g.id);
            // Comparing only with earlier glyphs tests each pair once.
            for (std::size_t j = 0; j < i; ++j)
            {
                const baked_glyph& h = atlas->glyphs[j];
                // Boxes that share an edge are apart: one at x 0 with width 10 and one at x 10 do
                // not overlap. A glyph of no width covers no pixels and may lie anywhere.
                const bool apart = g.x + g.width <= h.x || h.x + h.width <= g.x || g.y + g.height <= h.y || h.y + h.height <= g.y;
                EXPECT_TRUE(apart || g.width == 0 || h.width == 0) << char(g.id) << " overlaps " << char(h.id);
            }
        }
    }

    TEST_P(FontAtlas, GlyphsAreWhiteCoverageOnClearAndPlacedFromTheTopOfTheLine)
    {
        const auto atlas = BakeFont(font, 48.0f);
        ASSERT_TRUE(atlas.has_value());
        const baked_glyph& a = atlas->glyphs['A' - first_baked_character];
        const baked_glyph& x = atlas->glyphs['x' - first_baked_character];
        const baked_glyph& p = atlas->glyphs['p' - first_baked_character];
        // Capitals start nearer the top of the line than small letters; descenders reach lower.
        EXPECT_GT(a.yoffset, 0.0f);
        // Offsets grow downwards from the top of the line, so a smaller one is higher, and offset
        // plus height is the glyph's lower edge.
        EXPECT_LT(a.yoffset, x.yoffset);
        EXPECT_GT(p.yoffset + p.height, x.yoffset + x.height);

        int covered = 0;
        for (int y = a.y; y < a.y + a.height; ++y)
            for (int column = a.x; column < a.x + a.width; ++column)
            {
                const u8* pixel = atlas->image.At(column, y);
                // The same value in every channel: the order the channels are uploaded in cannot matter.
                ASSERT_EQ(pixel[0], pixel[3]);
                ASSERT_EQ(pixel[1], pixel[3]);
                ASSERT_EQ(pixel[2], pixel[3]);
                // Counts the pixels that are more than half covered; an eighth of the box is a low
                // bar that an empty or nearly blank glyph still misses.
                covered += pixel[3] > 128;
            }
        EXPECT_GT(covered, a.width * a.height / 8);
        // The far corner holds no glyph and must have stayed clear.
        EXPECT_EQ(atlas->image.At(font_atlas_size - 1, font_atlas_size - 1)[3], 0);
    }

    TEST_P(FontAtlas, GlyphTableHasIntegerPlacesAndNumberSizes)
    {
        const auto atlas = BakeFont(font, 40.0f);
        ASSERT_TRUE(atlas.has_value());
        rapidjson::Document table;
        table.Parse(GlyphTableJson(*atlas).c_str());
        ASSERT_FALSE(table.HasParseError());
        ASSERT_TRUE(table.IsObject() && table.HasMember("chars") && table["chars"].IsArray());
        const auto& chars = table["chars"].GetArray();
        ASSERT_EQ(chars.Size(), atlas->glyphs.size());
        for (rapidjson::SizeType i = 0; i < chars.Size(); ++i)
        {
            const auto& glyph = chars[i];
            // The parser takes 3.0 as a double, so IsInt also fails for a whole number written
            // with a decimal point.
            for (const char* key : {"id", "x", "y", "xadvance"}) ASSERT_TRUE(glyph[key].IsInt()) << key;
            for (const char* key : {"width", "height", "xoffset", "yoffset"}) ASSERT_TRUE(glyph[key].IsNumber()) << key;
            EXPECT_EQ(glyph["id"].GetInt(), atlas->glyphs[i].id);
            EXPECT_EQ(glyph["x"].GetInt(), atlas->glyphs[i].x);
            // The offset went through decimal text and back, so it is compared with float
            // tolerance and not bit for bit.
            EXPECT_FLOAT_EQ(static_cast<f32>(glyph["yoffset"].GetDouble()), atlas->glyphs[i].yoffset);
        }
    }

    TEST_P(FontAtlas, RefusesASizeThatDoesNotFit)
    {
        // A size too large for the atlas must give no result at all, not an atlas with some glyphs
        // left out.
        EXPECT_FALSE(BakeFont(font, 400.0f).has_value());
    }

    INSTANTIATE_TEST_SUITE_P(Fonts, FontAtlas, ::testing::Values(sans, rounded),
                             [](const auto& info) { return std::string(info.index == 0 ? "Sans" : "Rounded"); });

    TEST(FontBaker, RefusesWhatIsNotAFont)
    {
        // Fourteen bytes of plain text stand for a wrong file, and the empty buffer for one that
        // could not be read.
        const std::vector<u8> text = {'n', 'o', 't', ' ', 'a', ' ', 'f', 'o', 'n', 't', '.', '.', '.', '.'};
        EXPECT_FALSE(BakeFont(text, 32.0f).has_value());
        EXPECT_FALSE(BakeFont({}, 32.0f).has_value());
    }

    TEST(FontBaker, GameFontsFitTheirAtlasAtTheirSize)
    {
        for (const game_font& font : game_fonts)
        {
            if (!std::filesystem::exists(font.source)) GTEST_SKIP() << font.source << " is not installed";
            EXPECT_TRUE(BakeGameFont(font).has_value()) << font.key;
        }
    }

    TEST(FontBaker, WritesAnUncompressedAtlasBesideItsTable)
    {
        if (!std::filesystem::exists(sans)) GTEST_SKIP() << sans << " is not installed";
        const auto atlas = BakeFont(ReadFile(sans), 32.0f);
        ASSERT_TRUE(atlas.has_value());
        // The process ID keeps runs at the same time out of each other's folder. The folder is not
        // created here, so the writer has to do it, and it adds the two file endings itself.
        const auto folder = std::filesystem::temp_directory_path() / ("corvane_font_" + std::to_string(::getpid()));
        ASSERT_TRUE(WriteFontAtlas(folder / "arial", *atlas));
        const std::vector<u8> picture = ReadFile(folder / "arial.dds");
        const checks::byte_reader in{picture};
        EXPECT_EQ(in.U32(16), font_atlas_size);
        // One level of 32 bits a pixel: the size below is the 128 bytes before the pixels plus
        // four bytes for each pixel of the square atlas, with no smaller levels.
        EXPECT_EQ(in.U32(28), 1u);
        EXPECT_EQ(in.U32(88), 32u);
        EXPECT_EQ(picture.size(), 128u + font_atlas_size * font_atlas_size * 4);
        EXPECT_TRUE(std::filesystem::exists(folder / "arial.json"));
        std::filesystem::remove_all(folder);
    }
}
