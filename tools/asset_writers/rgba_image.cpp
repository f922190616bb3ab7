/*
 * Holds the pixel access and mip building for 8-bit RGBA pictures. MipChain asks MipCount for the
 * number of levels and calls HalveImage on the latest one until it has them all. Halving averages
 * sRGB colours as linear light and converts them back before Set rounds them to bytes.
 */
#include "rgba_image.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>

namespace corvane::authoring
{
    namespace
    {
        u8 ToByte(f32 value)
        {
            // Clamps first, so out-of-range colours saturate instead of wrapping, then rounds to
            // nearest: 0.5 becomes 128.
            return static_cast<u8>(std::lround(std::clamp(value, 0.0f, 1.0f) * 255.0f));
        }

        // Halving looks every sRGB byte up four times per level; a table keeps it cheap.
        const std::array<f32, 256>& SrgbTable()
        {
            static const std::array<f32, 256> table = [] {
                std::array<f32, 256> values{};
                for (int i = 0; i < 256; ++i) values[i] = SrgbToLinear(i / 255.0f);
                return values;
            }();
            return table;
        }
    }

    f32 SrgbToLinear(f32 value)
    {
        return value <= 0.04045f ? value / 12.92f : std::pow((value + 0.055f) / 1.055f, 2.4f);
    }

    f32 LinearToSrgb(f32 value)
    {
        // Inverse of SrgbToLinear; the limits correspond, as 0.0031308 * 12.92 is about 0.04045.
        return value <= 0.0031308f ? value * 12.92f : 1.055f * std::pow(value, 1.0f / 2.4f) - 0.055f;
    }

    void rgba_image::Set(u32 x, u32 y, glm::vec4 colour)
    {
        u8* pixel = At(x, y);
        for (int c = 0; c < 4; ++c) pixel[c] = ToByte(colour[c]);
    }

    glm::vec4 rgba_image::Get(u32 x, u32 y) const
    {
        const u8* pixel = At(x, y);
        // Only rescales to 0 to 1; sRGB values stay sRGB.
        return glm::vec4(pixel[0], pixel[1], pixel[2], pixel[3]) / 255.0f;
    }

    u32 MipCount(u32 width, u32 height)
    {
        const u32 largest = std::max(width, height);
        // One level per halving down to 1: 256 gives 9, and 5 gives 3 (5, 2, 1).
        return largest == 0 ? 0 : static_cast<u32>(std::bit_width(largest));
    }

    rgba_image HalveImage(const rgba_image& image, colour_space space)
    {
        rgba_image half(std::max(1u, image.width / 2), std::max(1u, image.height / 2));
        const auto& to_linear = SrgbTable();
        // A side of 1 has nothing to pair with, so its footprint is one texel wide; an odd
        // side's last row or column is left out, as a plain box filter does.
        const u32 span_x = image.width > 1 ? 2 : 1;
        const u32 span_y = image.height > 1 ? 2 : 1;
        for (u32 y = 0; y < half.height; ++y)
            for (u32 x = 0; x < half.width; ++x)
            {
                glm::vec4 sum(0.0f);
                for (u32 dy = 0; dy < span_y; ++dy)
                    for (u32 dx = 0; dx < span_x; ++dx)
                    {
                        const u8* pixel = image.At(std::min(x * 2 + dx, image.width - 1), std::min(y * 2 + dy, image.height - 1));
                        for (int c = 0; c < 3; ++c)
                            sum[c] += space == colour_space::srgb ? to_linear[pixel[c]] : pixel[c] / 255.0f;
                        // Alpha is coverage, not light, so it is averaged as stored in either
                        // colour space.
                        sum[3] += pixel[3] / 255.0f;
                    }
                sum /= static_cast<f32>(span_x * span_y);
                // Averaging black and white gives 0.5 in linear light, stored as 188; averaging
                // the bytes would give a darker 128.
                if (space == colour_space::srgb)
                    for (int c = 0; c < 3; ++c) sum[c] = LinearToSrgb(sum[c]);
                half.Set(x, y, sum);
            }
        return half;
    }

    std::vector<rgba_image> MipChain(const rgba_image& image, colour_space space)
    {
        std::vector<rgba_image> chain;
        const u32 levels = MipCount(image.width, image.height);
        // Two zero sides yield an empty chain, which callers must expect.
        if (levels == 0) return chain;
        chain.reserve(levels);
        chain.push_back(image);
        while (chain.size() < levels) chain.push_back(HalveImage(chain.back(), space));
        return chain;
    }
}
