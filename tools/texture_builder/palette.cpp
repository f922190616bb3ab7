#include "palette.h"

#include "paint.h"

namespace corvane::authoring
{
    namespace
    {
        // Part of a cell kept clear of the coordinates, so filtering never reaches the next cell.
        constexpr f32 cell_margin = 0.15f;
    }

    palette_cell PaletteCell(palette_slot slot)
    {
        const int index = static_cast<int>(slot);
        const glm::vec2 corner(index % palette_grid, index / palette_grid);
        const f32 cell = 1.0f / palette_grid;
        return {(corner + glm::vec2(cell_margin)) * cell, (corner + glm::vec2(1.0f - cell_margin)) * cell};
    }

    rgba_image PaintPalette(const palette_colours& colours, u32 size)
    {
        const f32 cell = static_cast<f32>(size) / palette_grid;
        return paint::Fill(size, size, [&](glm::vec2 p) {
            const int column = static_cast<int>(p.x / cell), row = static_cast<int>(p.y / cell);
            const int index = row * palette_grid + column;
            const glm::vec4 base = index < palette_slots ? paint::Rgb(colours[index]) : paint::Rgb(0x808080);
            // Lighter at the top of the cell, where parts face the lamps above.
            const f32 down = (p.y - row * cell) / cell;
            const glm::vec4 top = paint::Mix(base, glm::vec4(1.0f), 0.18f);
            const glm::vec4 bottom = paint::Mix(base, glm::vec4(0, 0, 0, 1), 0.22f);
            return paint::Mix(top, bottom, down);
        });
    }

    const palette_colours& JumpToyPalette()
    {
        // main, light, white, black, accent (wind-up key), metal, cheek, dark
        static const palette_colours colours = {0x2F7FE8, 0x9CCBFF, 0xF7F7F2, 0x1C1C28, 0xFFC933, 0xB8C2CC, 0xFF8FA3, 0x1D4E9E};
        return colours;
    }

    const palette_colours& StrongToyPalette()
    {
        static const palette_colours colours = {0xE2392F, 0xFF9A7A, 0xF2EFE6, 0x22202A, 0xFFC933, 0x9AA3AD, 0xFFD34D, 0x8E1C1A};
        return colours;
    }
}
