#include "renderer/bloom_reach.h"

#include <algorithm>

namespace corvane::render
{
    pixel_box BloomReach(pixel_box bright, u32 width, u32 height)
    {
        if (bright.Width() == 0 || bright.Height() == 0 || width == 0 || height == 0) return {};
        // Half the draws run along each axis; a value moves at most that far along it.
        constexpr i64 reach = static_cast<i64>(bloom_draws / 2) * bloom_texels_per_draw;
        const auto clamp = [](i64 value, u32 size) { return static_cast<i32>(std::clamp<i64>(value, 0, static_cast<i64>(size) - 1)); };
        return {clamp(bright.x0 - reach, width), clamp(bright.y0 - reach, height), clamp(static_cast<i64>(bright.x1) + reach, width),
                clamp(static_cast<i64>(bright.y1) + reach, height)};
    }
}
