// Paints the game's textures and sky box and writes them as DDS files:
//   corvane_texture_builder <resources folder>
#include "texture_catalogue.h"

#include <spdlog/spdlog.h>

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        spdlog::error("usage: {} <resources folder>", argv[0]);
        return 2;
    }
    return corvane::authoring::WriteTextures(argv[1]) ? 0 : 1;
}
