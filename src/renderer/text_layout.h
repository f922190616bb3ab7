#pragma once
#include "assets/font.h"

#include <string_view>
#include <vector>

namespace corvane::render
{
    // The interface is laid out on a 1920 x 1080 frame whatever the window's size, so text is
    // measured against that frame too: a line placed for 1920 x 1080 keeps its place and size
    // in a smaller window.
    constexpr f32 interface_width = 1920.0f;
    constexpr f32 interface_height = 1080.0f;

    // One character's quad in the text's own space (x to the right, y up, the line's origin at
    // 0) and its box in the atlas, in atlas pixels.
    struct glyph_quad
    {
        f32 x0 = 0.0f, x1 = 0.0f;
        f32 y0 = 0.0f, y1 = 0.0f;
        glm::vec2 atlas_position{0.0f};
        glm::vec2 atlas_size{0.0f};
    };

    // Lays a text out on one line, a quad per character: each glyph's box hangs its offset below
    // the line's top and the pen moves on by its advance. A character the font lacks gets an
    // all-zero glyph added to the font, so it draws nothing and does not move the pen.
    std::vector<glyph_quad> LayOutText(assets::font& font, std::string_view text, f32 frame_width = interface_width,
                                       f32 frame_height = interface_height);
}
