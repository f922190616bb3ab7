#pragma once
#include "world_builder.h"

namespace corvane::authoring
{
    // What the two player units need to be playable in a level that has them ("Jump Unit" and
    // "Push Unit"): their walking, turning and camera tuning, and the crosshair that aiming
    // shows.
    void AddPlayerSetup(world_builder& build);
}
