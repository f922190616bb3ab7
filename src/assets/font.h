#pragma once
#include "ecs/types.h"

#include <glm/glm.hpp>

#include <cstdint>
#include <map>

namespace corvane::assets
{
    // One character of a font atlas, in atlas pixels.
    struct glyph
    {
        glm::vec2 position{0.0f};
        glm::vec2 size{0.0f};
        glm::vec2 offset{0.0f};
        i32 advance = 0;
    };

    // Characters are keyed by their 8-bit code, read as signed: codes 128 to 255 are negative.
    using glyph_map = std::map<std::int8_t, glyph>;

    struct font
    {
        // The atlas edge in pixels, which the text shader divides glyph places by.
        i32 atlas_size = 512;
        u32 atlas_texture = 0;
        glyph_map glyphs;
    };
}
