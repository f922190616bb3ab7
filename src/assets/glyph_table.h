#pragma once
#include "assets/font.h"

#include <cstddef>
#include <string_view>

namespace corvane::assets
{
    // A glyph table file longer than this is not read, as one that cannot be opened: a table of
    // every 8-bit code is some tens of kilobytes.
    constexpr std::size_t max_glyph_table_bytes = std::size_t{4} << 20;

    // Reads a font's glyph table: a JSON object whose "chars" array holds one object per glyph
    // ("id", "x", "y", "width", "height", "xoffset", "yoffset", "xadvance"). Glyphs are keyed by
    // their id's 8-bit code read as signed; a later glyph of a code replaces an earlier one. A
    // glyph without an integer id, with one outside 0 to 255, or with a size or offset no float
    // holds is skipped; each kind is counted in one message naming `file_name`, as is text that
    // does not parse or has no "chars" array, which gives no glyphs.
    glyph_map ParseGlyphTable(std::string_view text, std::string_view file_name);
}
