#pragma once
#include "ecs/types.h"

#include <vector>

namespace corvane::render
{
    // One off-screen target: its framebuffers, its attachment textures in attachment order and
    // the depth renderbuffer (0 when it has none). Empty until the renderer sets its targets up.
    struct render_target
    {
        std::vector<u32> fbos;
        std::vector<u32> textures;
        u32 renderbuffer = 0;
    };
}
