#pragma once
#include "rgba_image.h"

#include <glm/vec2.hpp>

#include <array>

namespace corvane::authoring
{
    // The characters' textures are palettes: a 4 x 4 grid of cells, each one colour shaded
    // from lighter at its top to darker at its bottom. A model part maps its texture
    // coordinates into the inside of one cell, which keeps its colour apart from its
    // neighbours' down to the small mip levels.
    enum class palette_slot
    {
        main,
        light,
        white,
        black,
        accent,
        metal,
        cheek,
        dark,
    };
    inline constexpr int palette_slots = 8;
    inline constexpr int palette_grid = 4;
    inline constexpr u32 palette_size = 256;

    struct palette_cell
    {
        glm::vec2 min, max; // texture coordinates of the cell's inside
    };
    palette_cell PaletteCell(palette_slot slot);

    // Colours of the slots in order, as 0xRRGGBB.
    using palette_colours = std::array<u32, palette_slots>;
    rgba_image PaintPalette(const palette_colours& colours, u32 size);

    // The two characters' colours: the blue unit and the red unit.
    const palette_colours& JumpToyPalette();
    const palette_colours& StrongToyPalette();
}
