#pragma once
#include "ecs/types.h"

#include <span>
#include <vector>

namespace corvane::render
{
    // Some passes mark which square tiles of the frame they drew something into, so that later
    // passes work only there: one int per tile, row by row from the bottom, non-zero when marked.
    constexpr u32 marked_tile_size = 16;
    // Past this many boxes a pass draws the one box around them all instead.
    constexpr std::size_t most_tile_boxes = 32;

    // Pixels from x0, y0 up to x1, y1 inclusive; empty when x1 < x0 or y1 < y0.
    struct pixel_box
    {
        i32 x0 = 0, y0 = 0, x1 = -1, y1 = -1;
        i32 Width() const { return x1 < x0 ? 0 : x1 - x0 + 1; }
        i32 Height() const { return y1 < y0 ? 0 : y1 - y0 + 1; }
        friend bool operator==(const pixel_box&, const pixel_box&) = default;
    };

    // Tiles across and down a frame of this size; the last ones may stick out past its edge.
    u32 TileColumns(u32 width);
    u32 TileRows(u32 height);

    // The marked tiles as boxes of pixels: each run of marked tiles along a row grown by `grow`
    // pixels on every side, kept inside the frame, and runs of the same columns in neighbouring
    // rows joined. The boxes may overlap. No marked tile gives no box; a marks list of the wrong
    // length gives the whole frame.
    std::vector<pixel_box> MarkedTileBoxes(std::span<const i32> marked, u32 width, u32 height, i32 grow);
}
