#pragma once
#include "world_builder.h"

#include <string>
#include <vector>

namespace corvane::authoring
{
    // The second level, "The Train Set": tables high over the carpet joined by train
    // platforms, a Freeze card to hold the sliding one still, a switch that lights its wires
    // and sinks the gate, and the crane lift up to the toy box.
    void BuildLevelTwo(world_builder& build);
    std::vector<std::string> LevelTwoTextures();
}
