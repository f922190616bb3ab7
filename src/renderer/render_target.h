#pragma once
#include "ecs/types.h"

#include <vector>

namespace corvane::render
{
    // Formats of the window-sized targets' colour textures (GL enumerants).
    // View-space positions and normals need the range and precision of half floats.
    constexpr u32 position_format = 0x881A;       // GL_RGBA16F
    constexpr u32 normal_format = 0x881A;         // GL_RGBA16F
    // Surface colours come from 8-bit textures and constants in [0, 1].
    constexpr u32 surface_colour_format = 0x8058; // GL_RGBA8
    // Occlusion is one value in [0, 1].
    constexpr u32 occlusion_format = 0x8229;      // GL_R8
    // Lit colours run past 1 before tone mapping, and the bloom feeds on what does.
    constexpr u32 lit_colour_format = 0x881A;     // GL_RGBA16F
    // The tone-mapped frame and the interface are what the window shows: 8 bits a channel.
    constexpr u32 display_colour_format = 0x8058; // GL_RGBA8

    // One off-screen target: its framebuffers, its attachment textures in attachment order and
    // the depth renderbuffer (0 when it has none). Empty until the renderer sets its targets up.
    struct render_target
    {
        std::vector<u32> fbos;
        std::vector<u32> textures;
        u32 renderbuffer = 0;
    };
}
