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
    // their id's 8-bit code read as signed; ids outside 0 to 255 name no such code and are
    // skipped; a later glyph of a code replaces an earlier one. Text that does not parse, or has
    // no "chars" array, gives no glyphs, with a message naming `file_name`.
    glyph_map ParseGlyphTable(std::string_view text, std::string_view file_name);
}
