#pragma once
#include "texture_catalogue.h"

#include <vector>

namespace corvane::authoring
{
    // The pictures of the later levels' props and the level-end screens: train and crane
    // metal, remote-control buttons off and on, wires dark and lit, the three ability cards,
    // the looks a card gives its target (frozen, grown, shrunk, aimed at, aimable), the win
    // screens and the next-level button.
    std::vector<texture_recipe> LevelTextures();
}
