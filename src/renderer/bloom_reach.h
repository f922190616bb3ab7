#pragma once
#include "ecs/types.h"

namespace corvane::render
{
    // Draws of the bloom blur, alternating horizontal and vertical, starting horizontal.
    constexpr int bloom_draws = 10;
    // How far one blur draw reads from a pixel: its outermost tap lies 3.23 texels out, read
    // linearly, so it touches the fourth texel.
    constexpr i32 bloom_texels_per_draw = 4;

    // Pixels from x0, y0 up to x1, y1 inclusive; empty when x1 < x0 or y1 < y0.
    struct pixel_box
    {
        i32 x0 = 0, y0 = 0, x1 = -1, y1 = -1;
        i32 Width() const { return x1 < x0 ? 0 : x1 - x0 + 1; }
        i32 Height() const { return y1 < y0 ? 0 : y1 - y0 + 1; }
    };

    // The pixels the bloom blur can make non-black, starting from the box around the bright
    // pixels: grown by what the draws along each axis reach, and kept inside the frame.
    pixel_box BloomReach(pixel_box bright, u32 width, u32 height);
}
