#pragma once
#include "world_builder.h"

namespace corvane::authoring
{
    // The first level: a walled yard with the two player units, crates that drop in and a
    // ramp up to a ledge.
    void BuildLevelOne(world_builder& build);
}
