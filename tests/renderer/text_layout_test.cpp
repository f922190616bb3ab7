/*
 * Pins down how text becomes quads, using a two-letter font with hand-picked metrics. Pixel
 * metrics are divided by 1920 across and 1080 down, while atlas positions and sizes stay in
 * pixels.
 */
#include "renderer/text_layout.h"

#include <gtest/gtest.h>

namespace
{
    using namespace corvane;

    assets::font TwoLetters()
    {
        assets::font font;
        font.glyphs['A'] = {.position = {10, 20}, .size = {12, 16}, .offset = {2, 5}, .advance = 20};
        font.glyphs['B'] = {.position = {30, 20}, .size = {11, 16}, .offset = {1, 4}, .advance = 18};
        return font;
    }

    // A's box runs from 2 to 14 pixels across and from 21 to 5 below the line. B starts at 21: A's
    // advance of 20 plus its own offset of 1.
    TEST(text_layout, GlyphsHangBelowTheLineAndFollowThePen)
    {
        assets::font font = TwoLetters();
        const float W = 1920.0f, H = 1080.0f;
        const auto quads = render::LayOutText(font, "AB");
        ASSERT_EQ(quads.size(), 2u);
        EXPECT_FLOAT_EQ(quads[0].x0, 2 / W);
        EXPECT_FLOAT_EQ(quads[0].x1, (2 + 12) / W);
        EXPECT_FLOAT_EQ(quads[0].y0, -(16 + 5) / H);
        EXPECT_FLOAT_EQ(quads[0].y1, -5 / H);
        EXPECT_FLOAT_EQ(quads[1].x0, (20 + 1) / W);
        EXPECT_EQ(quads[1].atlas_position, glm::vec2(30, 20));
        EXPECT_EQ(quads[1].atlas_size, glm::vec2(11, 16));
    }

    TEST(text_layout, MissingCharacterIsAnEmptyGlyphThatKeepsThePen)
    {
        assets::font font = TwoLetters();
        const auto quads = render::LayOutText(font, "A\nB");
        ASSERT_EQ(quads.size(), 3u);
        EXPECT_EQ(quads[1].x0, quads[1].x1);
        EXPECT_EQ(quads[1].y0, quads[1].y1);
        EXPECT_FLOAT_EQ(quads[2].x0, (20 + 1) / 1920.0f);
        // Layout adds the missing glyph to the caller's font, with no size and no advance, so B
        // still starts at 21.
        ASSERT_EQ(font.glyphs.count('\n'), 1u);
        EXPECT_EQ(font.glyphs['\n'].advance, 0);
        EXPECT_EQ(font.glyphs['\n'].size, glm::vec2(0));
    }

    TEST(text_layout, EmptyTextHasNoQuads)
    {
        assets::font font = TwoLetters();
        EXPECT_TRUE(render::LayOutText(font, "").empty());
    }
}
