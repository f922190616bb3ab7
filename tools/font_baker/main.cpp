// Bakes a TrueType font into a font atlas and its glyph table:
//   corvane_font_baker <atlas path without extension> <font file> <pixel height>
// writes <atlas path>.dds and <atlas path>.json.
#include "font_atlas.h"

#include <spdlog/spdlog.h>

#include <charconv>
#include <fstream>
#include <iterator>
#include <string_view>
#include <vector>

int main(int argc, char** argv)
{
    using namespace corvane::authoring;
    if (argc != 4)
    {
        spdlog::error("usage: {} <atlas path without extension> <font file> <pixel height>", argv[0]);
        return 2;
    }
    const std::string_view height_text = argv[3];
    float height = 0.0f;
    const auto [end, error] = std::from_chars(height_text.data(), height_text.data() + height_text.size(), height);
    if (error != std::errc() || end != height_text.data() + height_text.size() || !(height > 0.0f))
    {
        spdlog::error("The pixel height \"{}\" is not a positive number", height_text);
        return 2;
    }
    std::ifstream file(argv[2], std::ios::binary);
    if (!file)
    {
        spdlog::error("Cannot open the font \"{}\"", argv[2]);
        return 1;
    }
    const std::vector<unsigned char> font{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    const auto atlas = BakeFont(font, height);
    if (!atlas || !WriteFontAtlas(argv[1], *atlas)) return 1;
    return 0;
}
