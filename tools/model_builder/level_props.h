#pragma once
#include "model_catalogue.h"

#include <vector>

namespace corvane::authoring
{
    // The models of the train set and the block tower: the track, the train platforms and
    // the crane lift (each with the looks a Freeze card gives it), remote-control buttons off
    // and on, wires dark and lit, the gate, the three cards, and the blocks that Grow and
    // Shrink cards change, with their looks. Each fills the unit box around the origin.
    std::vector<model_recipe> LevelPropModels();
}
