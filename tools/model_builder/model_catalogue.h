#pragma once
#include "nui_model.h"

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace corvane::authoring
{
    // One model of the game: the key the renderer loads it under and the file it reads.
    struct model_recipe
    {
        std::string key;
        std::string file; // below models/nui, without ".nui"
        std::function<nui_model()> build;
    };

    // Every model the tools make, in a fixed order.
    const std::vector<model_recipe>& GameModels();
    const model_recipe* FindModel(std::string_view key);

    // The file below the resources folder ("models/nui/JumpToy.nui").
    std::string ModelFile(const model_recipe& model);

    // Writes every model below a resources folder; false (logged) when a file was not written.
    bool WriteModels(const std::filesystem::path& resources);
}
