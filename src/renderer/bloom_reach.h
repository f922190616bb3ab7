#pragma once
#include "ecs/types.h"

#include <span>
#include <vector>

namespace corvane::render
{
    // Draws of the bloom blur, alternating horizontal and vertical, starting horizontal.
    constexpr int bloom_draws = 10;
    // How far one blur draw reads from a pixel: its outermost tap lies 3.23 texels out, read
    // linearly, so it touches the fourth texel.
    constexpr i32 bloom_texels_per_draw = 4;
    // The lighting pass marks bright pixels by square tiles of this many pixels a side.
    constexpr u32 bright_tile_size = 16;
    // Past this many boxes the blur draws the one box around them all instead.
    constexpr std::size_t most_bloom_boxes = 32;

    // Pixels from x0, y0 up to x1, y1 inclusive; empty when x1 < x0 or y1 < y0.
    struct pixel_box
    {
        i32 x0 = 0, y0 = 0, x1 = -1, y1 = -1;
        i32 Width() const { return x1 < x0 ? 0 : x1 - x0 + 1; }
        i32 Height() const { return y1 < y0 ? 0 : y1 - y0 + 1; }
        friend bool operator==(const pixel_box&, const pixel_box&) = default;
    };

    // Tiles across and down a frame of this size; the last ones may stick out past its edge.
    u32 BrightTileColumns(u32 width);
    u32 BrightTileRows(u32 height);

    // The pixels the bloom blur can make non-black, given which tiles hold a bright pixel (one
    // entry per tile, row by row from the bottom, non-zero when marked): each run of marked tiles
    // along a row grown by what the draws along each axis reach, kept inside the frame, and runs
    // of the same columns in neighbouring rows joined. The boxes may overlap. No marked tile
    // gives no box; a marks list of the wrong length gives the whole frame.
    std::vector<pixel_box> BloomReach(std::span<const i32> marked, u32 width, u32 height);
}
