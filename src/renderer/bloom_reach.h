#pragma once
#include "ecs/types.h"

namespace corvane::render
{
    // Draws of the bloom blur, alternating horizontal and vertical, starting horizontal.
    constexpr int bloom_draws = 10;
    // How far one blur draw reads from a pixel: its outermost tap lies 3.23 texels out, read
    // linearly, so it touches the fourth texel.
    constexpr i32 bloom_texels_per_draw = 4;
    // How far the whole blur carries a bright pixel along each axis: half the draws run along
    // each, and a value moves at most one draw's reach per draw.
    constexpr i32 bloom_reach = (bloom_draws / 2) * bloom_texels_per_draw;
}
