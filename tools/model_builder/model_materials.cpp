#include "model_materials.h"

#include "texture_catalogue.h"

#include <spdlog/spdlog.h>

namespace corvane::authoring
{
    nui_material TexturedMaterial(std::string_view texture)
    {
        nui_material material;
        material.name = texture;
        const texture_recipe* recipe = FindTexture(texture);
        if (!recipe)
        {
            spdlog::error("A model names the texture \"{}\", which no recipe paints", texture);
            return material;
        }
        // The engine loads the diffuse slot first, as sRGB, so the shared ambient key never
        // loads the file a second time.
        material.diffuse_key = material.ambient_key = recipe->name;
        material.diffuse_path = material.ambient_path = GameTexturePath(*recipe);
        return material;
    }
}
