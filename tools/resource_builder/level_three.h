#pragma once
#include "world_builder.h"

#include <string>
#include <vector>

namespace corvane::authoring
{
    // The third level, "The Block Tower": a Shrink card opens the ramp onto the tower's first
    // tier, a Grow card and a crate make steps up to the top for the blue unit, whose switch
    // then lets the red unit up the second ramp to the toy box.
    void BuildLevelThree(world_builder& build);
    std::vector<std::string> LevelThreeTextures();
}
