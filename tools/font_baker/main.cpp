// Bakes the game's fonts into font atlases and glyph tables:
//   corvane_font_baker <resources folder>
// writes fonts/<key>.dds and fonts/<key>.json for every game font.
#include "font_atlas.h"

#include <spdlog/spdlog.h>

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        spdlog::error("usage: {} <resources folder>", argv[0]);
        return 2;
    }
    return corvane::authoring::WriteFonts(argv[1]) ? 0 : 1;
}
