#pragma once
#include "texture_catalogue.h"

#include <string>
#include <vector>

namespace corvane::authoring
{
    // The pictures of the scenes between the levels: the level select and credits screens,
    // one loading picture per level, the band behind a cut-scene's story and the buttons
    // these scenes add (rest and "_Hover" pictures, named as MenuButtonTexture names them).
    std::vector<texture_recipe> FlowTextures();

    // The loading picture of a level scene ("LevelOne" shows "Loading_LevelOne").
    std::string LoadingPicture(const std::string& level);
}
