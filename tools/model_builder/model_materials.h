#pragma once
#include "nui_model.h"

#include <string_view>

namespace corvane::authoring
{
    // A material showing one of the game's textures: the texture colours both the diffuse
    // and the ambient light; the material carries the texture's name. A texture the texture
    // catalogue does not know is logged and gives a material without textures.
    nui_material TexturedMaterial(std::string_view texture);
}
