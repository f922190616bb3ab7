#pragma once
#include "ecs/types.h"

#include <glm/vec4.hpp>

#include <vector>

namespace corvane::authoring
{
    // An 8-bit RGBA picture, rows from the top, the order in which image files store them.
    struct rgba_image
    {
        u32 width = 0;
        u32 height = 0;
        std::vector<u8> pixels; // width x height x 4 bytes

        rgba_image() = default;
        rgba_image(u32 w, u32 h) : width(w), height(h), pixels(std::size_t{w} * h * 4, 0) {}

        u8* At(u32 x, u32 y) { return &pixels[(std::size_t{y} * width + x) * 4]; }
        const u8* At(u32 x, u32 y) const { return &pixels[(std::size_t{y} * width + x) * 4]; }

        // Colours in 0..1, stored rounded and clamped.
        void Set(u32 x, u32 y, glm::vec4 colour);
        glm::vec4 Get(u32 x, u32 y) const;
    };

    // How the colour channels of a picture are to be read: sRGB pictures (everything that is
    // seen as colour) are averaged in linear light, so mip levels keep their brightness.
    enum class colour_space
    {
        srgb,
        linear
    };

    // Levels of the full chain down to 1 x 1, each level half the one before (rounded down,
    // at least 1), as GPU mip levels are sized.
    u32 MipCount(u32 width, u32 height);

    // The next smaller level: a box filter over each 2 x 2 (or 2 x 1, 1 x 2) footprint.
    rgba_image HalveImage(const rgba_image& image, colour_space space);

    // The picture followed by every smaller level.
    std::vector<rgba_image> MipChain(const rgba_image& image, colour_space space);

    f32 SrgbToLinear(f32 value);
    f32 LinearToSrgb(f32 value);
}
