#pragma once
#include "world_builder.h"

#include <string>
#include <vector>

namespace corvane::authoring
{
    // The first level, "The Playroom Floor": a walled yard with the two player units, crates
    // to push, a ramp up to a ledge, and the toy-box shelf that both units reach together.
    void BuildLevelOne(world_builder& build);
    // The textures it shows, its pause menu's aside.
    std::vector<std::string> LevelOneTextures();
}
