#pragma once
#include "world_builder.h"

namespace corvane::authoring
{
    // The first level: a walled yard with the two player units and crates to push.
    void BuildLevelOne(world_builder& build);
}
