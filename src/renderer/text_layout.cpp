/*
 * Walks a text with a pen in frame pixels and turns glyph metrics into quads in fractions of the
 * frame.
 */
#include "renderer/text_layout.h"

namespace corvane::render
{
    std::vector<glyph_quad> LayOutText(assets::font& font, std::string_view text, f32 frame_width, f32 frame_height)
    {
        std::vector<glyph_quad> quads;
        quads.reserve(text.size());
        f32 pen = 0.0f;
        for (const char c : text)
        {
            // The key is signed: the byte 0xE9 looks up -23, not 233.
            const assets::glyph& glyph = font.glyphs[static_cast<std::int8_t>(c)];
            glyph_quad quad;
            quad.x0 = (pen + glyph.offset.x) / frame_width;
            quad.x1 = quad.x0 + glyph.size.x / frame_width;
            // Height 20 and offset 4 on a 1080 frame give y0 = -24/1080 and y1 = -4/1080.
            quad.y0 = -(glyph.size.y + glyph.offset.y) / frame_height;
            quad.y1 = quad.y0 + glyph.size.y / frame_height;
            quad.atlas_position = glyph.position;
            quad.atlas_size = glyph.size;
            quads.push_back(quad);
            pen += static_cast<f32>(glyph.advance);
        }
        return quads;
    }
}
