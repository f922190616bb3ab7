#pragma once
#include "world_builder.h"

#include <string>
#include <vector>

// Stand-ins for the second and third levels until their layouts are built: a floor, both
// units, the level's music and its menus, so the scene flow can reach them.
namespace corvane::authoring
{
    void BuildLevelTwo(world_builder& build);
    void BuildLevelThree(world_builder& build);
    std::vector<std::string> PlaceholderLevelTextures();
}
