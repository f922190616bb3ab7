#pragma once
#include "rgba_image.h"

#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace corvane::authoring
{
    // One character's place in an atlas and how to draw it: its box in the atlas (pixels from
    // the top left), the offset of that box from the pen (yoffset counts down from the top of
    // the line) and how far the pen moves on.
    struct baked_glyph
    {
        int id = 0;
        int x = 0, y = 0, width = 0, height = 0;
        f32 xoffset = 0.0f, yoffset = 0.0f;
        int xadvance = 0;
    };

    // A font drawn into a square picture: white glyphs whose coverage is in every channel,
    // so they read the same whichever channel order the picture is uploaded in.
    struct font_atlas
    {
        rgba_image image;
        std::vector<baked_glyph> glyphs;
    };

    // The engine draws every atlas as 512 pixels square, whatever its file holds.
    inline constexpr u32 font_atlas_size = 512;

    // Printable ASCII: the characters our text is written in.
    inline constexpr int first_baked_character = 32;
    inline constexpr int last_baked_character = 126;

    // Draws the printable characters of a TrueType font at the given pixel height (ascender to
    // descender). Nothing (logged) when the font does not parse or the characters do not fit.
    std::optional<font_atlas> BakeFont(std::span<const u8> font_file, f32 pixel_height, u32 atlas_size = font_atlas_size);

    // The glyph table: one object whose "chars" lists every glyph.
    std::string GlyphTableJson(const font_atlas& atlas);

    // Writes the picture (the path followed by ".dds", uncompressed BGRA, one level) and the
    // glyph table (the path followed by ".json").
    bool WriteFontAtlas(const std::filesystem::path& path_without_extension, const font_atlas& atlas);

    // The game's fonts: the key the renderer loads each under (also its file name in the
    // fonts folder), the installed TrueType file drawn in its place and the size it is drawn at.
    struct game_font
    {
        const char* key;
        const char* source;
        f32 pixel_height;
    };
    inline constexpr game_font game_fonts[] = {
        {"arial", "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf", 48.0f}, // body text and dialogue
        {"FredokaOne", "/usr/share/fonts/truetype/comfortaa/Comfortaa-Bold.ttf", 64.0f},      // titles and buttons
    };

    std::optional<font_atlas> BakeGameFont(const game_font& font);

    // Bakes every game font into the fonts folder below a resources folder; a font that is not
    // installed is logged with the package to install, and makes the result false.
    bool WriteFonts(const std::filesystem::path& resources);
}
