/*
 * Turns a TrueType file into a square picture of packed glyphs and a table of their boxes and
 * offsets, then saves the two side by side. WriteFonts goes through the game's font list: for each
 * entry BakeGameFont loads the bytes, BakeFont packs and measures the glyphs, and WriteFontAtlas
 * stores the picture and the text from GlyphTableJson. A failure comes back as an empty optional
 * or false, and the remaining fonts are still tried.
 */
#include "font_atlas.h"

#include "asset_file.h"
#include "dds_writer.h"

#include <rapidjson/prettywriter.h>
#include <rapidjson/stringbuffer.h>
#include <spdlog/spdlog.h>

#define STB_RECT_PACK_IMPLEMENTATION
#include <stb/stb_rect_pack.h>
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb/stb_truetype.h>

#include <cmath>
#include <fstream>
#include <iterator>

namespace corvane::authoring
{
    namespace
    {
        // Clear pixels around each glyph, so filtering never picks up a neighbour.
        constexpr int glyph_padding = 2;
    }

    std::optional<font_atlas> BakeFont(std::span<const u8> font_file, f32 pixel_height, u32 atlas_size)
    {
        // The font reader trusts its input, so only fonts from installed packages are baked; a
        // file too short for a font header is refused before it is touched.
        constexpr std::size_t font_header_size = 12;
        stbtt_fontinfo font;
        // Font 0 of the file is used here and in the packing call below, so the ascent and the
        // glyphs come from the same face.
        const int offset = font_file.size() < font_header_size ? -1 : stbtt_GetFontOffsetForIndex(font_file.data(), 0);
        if (offset < 0 || !stbtt_InitFont(&font, font_file.data(), offset))
        {
            spdlog::error("Font not baked: the file is not a TrueType font");
            return std::nullopt;
        }

        constexpr int count = last_baked_character - first_baked_character + 1;
        // One byte per pixel with no gap between rows, which is what the stride of 0 given to the
        // packer means.
        std::vector<u8> coverage(std::size_t{atlas_size} * atlas_size, 0);
        std::vector<stbtt_packedchar> packed(count);
        stbtt_pack_context pack;
        if (!stbtt_PackBegin(&pack, coverage.data(), static_cast<int>(atlas_size), static_cast<int>(atlas_size), 0, glyph_padding, nullptr))
        {
            spdlog::error("Font not baked: the packer could not start");
            return std::nullopt;
        }
        // The result is zero when some character finds no room, so a partly filled atlas is
        // refused. The packer is closed before the result is tested, which frees its memory on
        // both paths.
        const int fitted = stbtt_PackFontRange(&pack, font_file.data(), 0, pixel_height, first_baked_character, count, packed.data());
        stbtt_PackEnd(&pack);
        if (!fitted)
        {
            spdlog::error("Font not baked: {} characters at {} pixels do not fit a {} pixel atlas", count, pixel_height, atlas_size);
            return std::nullopt;
        }

        // The ascent is in font units and needs the scale of the packing height. Were it 43.4
        // pixels when scaled, the baseline would be 43, and a glyph with yoff -34 would get a
        // yoffset of 9.
        int ascent = 0, descent = 0, gap = 0;
        stbtt_GetFontVMetrics(&font, &ascent, &descent, &gap);
        // The packer places boxes relative to the baseline; the table measures from the top of
        // the line, which lies one ascender above it.
        const f32 baseline = std::round(ascent * stbtt_ScaleForPixelHeight(&font, pixel_height));

        font_atlas atlas;
        atlas.image = rgba_image(atlas_size, atlas_size);
        // Coverage byte 10 fills bytes 40 to 43 of the picture, alpha included.
        for (std::size_t i = 0; i < coverage.size(); ++i)
            for (int c = 0; c < 4; ++c) atlas.image.pixels[i * 4 + c] = coverage[i];
        // The packed entries follow the character codes from 32 up: "A", code 65, is entry 33.
        for (int i = 0; i < count; ++i)
        {
            const stbtt_packedchar& glyph = packed[i];
            atlas.glyphs.push_back({first_baked_character + i, glyph.x0, glyph.y0, glyph.x1 - glyph.x0, glyph.y1 - glyph.y0,
                                    glyph.xoff, baseline + glyph.yoff, static_cast<int>(std::lround(glyph.xadvance))});
        }
        return atlas;
    }

    std::string GlyphTableJson(const font_atlas& atlas)
    {
        rapidjson::StringBuffer text;
        rapidjson::PrettyWriter<rapidjson::StringBuffer> out(text);
        out.SetIndent(' ', 4);
        out.StartObject();
        out.Key("chars");
        out.StartArray();
        for (const baked_glyph& glyph : atlas.glyphs)
        {
            out.StartObject();
            out.Key("id");
            out.Int(glyph.id);
            out.Key("x");
            out.Int(glyph.x);
            out.Key("y");
            out.Int(glyph.y);
            out.Key("width");
            out.Int(glyph.width);
            out.Key("height");
            out.Int(glyph.height);
            out.Key("xoffset");
            out.Double(glyph.xoffset);
            out.Key("yoffset");
            out.Double(glyph.yoffset);
            out.Key("xadvance");
            out.Int(glyph.xadvance);
            out.EndObject();
        }
        out.EndArray();
        out.EndObject();
        return std::string(text.GetString(), text.GetSize()) + "\n";
    }

    bool WriteFontAtlas(const std::filesystem::path& path_without_extension, const font_atlas& atlas)
    {
        // The four channels are equal, so the BGRA order changes no value.
        const auto image = EncodeDDS(atlas.image, dds_format::bgra8, colour_space::linear, false);
        if (!image) return false;
        std::filesystem::path picture = path_without_extension, table = path_without_extension;
        // Appending with += adds no path separator and keeps a dot that is already in the name.
        picture += ".dds";
        table += ".json";
        // The table is not attempted when the picture cannot be saved.
        return SaveFile(picture, *image) && SaveFile(table, GlyphTableJson(atlas));
    }
}

namespace corvane::authoring
{
    std::optional<font_atlas> BakeGameFont(const game_font& font)
    {
        std::ifstream file(font.source, std::ios::binary);
        if (!file)
        {
            spdlog::error("The font for \"{}\", \"{}\", is not installed: run scripts/install-deps", font.key, font.source);
            return std::nullopt;
        }
        const std::vector<u8> bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
        return BakeFont(bytes, font.pixel_height);
    }

    bool WriteFonts(const std::filesystem::path& resources)
    {
        bool written = true;
        for (const game_font& font : game_fonts)
        {
            const auto atlas = BakeGameFont(font);
            // The earlier result stands last in the chain, so a font that failed does not keep the
            // next one from being baked, yet the result stays false.
            written = atlas && WriteFontAtlas(resources / "fonts" / font.key, *atlas) && written;
        }
        return written;
    }
}
