/*
 * Expands 8-byte blocks into 16 colours or alphas: each decoder builds a palette from two
 * endpoints, gathers the remaining bytes into one integer and looks up each texel by its index,
 * lowest bits first.
 */
#pragma once
#include "ecs/types.h"

#include <glm/vec4.hpp>

#include <array>

// Decodes single BC1 and BC3 blocks, so tests can see what a compressed texel will show.
namespace corvane::authoring::checks
{
    // Repeats the top bits in the low ones to fill 8 bits, so 31 becomes 248 + 7 = 255 and 0 stays
    // 0.
    inline glm::ivec4 Rgb565(u16 c)
    {
        const int r = (c >> 11) & 31, g = (c >> 5) & 63, b = c & 31;
        return {(r << 3) | (r >> 2), (g << 2) | (g >> 4), (b << 3) | (b >> 2), 255};
    }

    // The 16 texels of a colour block, row by row.
    inline std::array<glm::ivec4, 16> DecodeColourBlock(const u8* block)
    {
        const u16 c0 = static_cast<u16>(block[0] | block[1] << 8), c1 = static_cast<u16>(block[2] | block[3] << 8);
        std::array<glm::ivec4, 4> palette{Rgb565(c0), Rgb565(c1)};
        // The endpoints' order picks the mode: two blends at thirds, or one midpoint and a
        // transparent black.
        if (c0 > c1)
        {
            palette[2] = (2 * palette[0] + palette[1]) / 3;
            palette[3] = (palette[0] + 2 * palette[1]) / 3;
        }
        else
        {
            palette[2] = (palette[0] + palette[1]) / 2;
            palette[3] = glm::ivec4(0);
        }
        std::array<glm::ivec4, 16> texels{};
        // The last byte is widened first, since shifting it by 24 as an int could reach the sign
        // bit.
        const u32 bits = block[4] | block[5] << 8 | block[6] << 16 | static_cast<u32>(block[7]) << 24;
        for (int i = 0; i < 16; ++i) texels[i] = palette[(bits >> (2 * i)) & 3];
        return texels;
    }

    // The 16 alphas of a BC3 alpha block, row by row.
    inline std::array<int, 16> DecodeAlphaBlock(const u8* block)
    {
        const int a0 = block[0], a1 = block[1];
        std::array<int, 8> palette{a0, a1};
        // For example, 70 and 0 give the steps 60, 50, 40, 30, 20 and 10.
        if (a0 > a1)
            for (int i = 1; i < 7; ++i) palette[i + 1] = ((7 - i) * a0 + i * a1) / 7;
        else
        {
            for (int i = 1; i < 5; ++i) palette[i + 1] = ((5 - i) * a0 + i * a1) / 5;
            palette[6] = 0;
            palette[7] = 255;
        }
        // Sixteen 3-bit indices need 48 bits, more than a u32 holds.
        u64 bits = 0;
        for (int i = 0; i < 6; ++i) bits |= u64{block[2 + i]} << (8 * i);
        std::array<int, 16> alphas{};
        for (int i = 0; i < 16; ++i) alphas[i] = palette[(bits >> (3 * i)) & 7];
        return alphas;
    }
}
