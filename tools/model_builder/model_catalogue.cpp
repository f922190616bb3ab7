/*
 * Lists the models as recipes and writes them to disk. The list is put together once, on the first
 * call of GameModels, and lookup and writing both read that same list. A recipe only holds a
 * function, so geometry is made when WriteModels calls it and not when the list is built.
 */
#include "model_catalogue.h"

#include "characters.h"
#include "level_props.h"
#include "nui_writer.h"
#include "props.h"

#include <spdlog/spdlog.h>

namespace corvane::authoring
{
    namespace
    {
        std::vector<model_recipe> Recipes()
        {
            std::vector<model_recipe> recipes = {
                {"JumpToy", "JumpToy", BuildJumpToy},
                {"StrongToy", "StrongToy", BuildStrongToy},
                {"FloorTile", "FloorTile", BuildFloorTile},
                {"WallSegment1", "WallSegment1", [] { return BuildWallSegment(8, 2); }},
                {"WallSegment2", "WallSegment2", [] { return BuildWallSegment(4, 1); }},
                {"CardboardBoxWithFlaps", "CardboardBoxWithFlaps", BuildCardboardBox},
                {"Container", "Container", BuildToyBox},
                {"ContainerLid", "ContainerLid", BuildToyBoxLid},
            };

            // The toy blocks: every shape in every colour, "<Shape>_<Colour>".
            struct shape
            {
                const char* name;
                nui_model (*build)(std::string_view texture);
            };
            const shape shapes[] = {
                {"SquareBlock", BuildSquareBlock},       {"RectangleBlock", BuildRectangleBlock},
                {"FlatRectangleBlock", BuildFlatBlock},  {"CylinderBlock", BuildCylinderBlock},
                {"ConeBlock", BuildConeBlock},           {"TriangleBlock", BuildTriangleBlock},
                {"SemiCircleBlock", BuildSemiCircleBlock}, {"BridgeBlock", BuildBridgeBlock},
            };
            // The suffix in the key and the texture name are kept apart because they differ:
            // "Blue" uses "Block_Blue", but "Wood" uses plain "Wood". Eight shapes in five colours
            // give 40 recipes, such as "ConeBlock_Wood".
            const std::pair<const char*, const char*> colours[] = {
                {"Blue", "Block_Blue"}, {"Green", "Block_Green"}, {"Red", "Block_Red"}, {"Wood", "Wood"}, {"Yellow", "Block_Yellow"},
            };
            for (const shape& s : shapes)
                for (const auto& [colour, texture] : colours)
                {
                    const std::string key = std::string(s.name) + "_" + colour;
                    // The function outlives this loop, so it captures the builder and its own copy
                    // of the texture name by value.
                    recipes.push_back({key, key, [build = s.build, texture = std::string(texture)] { return build(texture); }});
                }
            for (model_recipe& prop : LevelPropModels()) recipes.push_back(std::move(prop));
            return recipes;
        }
    }

    const std::vector<model_recipe>& GameModels()
    {
        // Never changed after it is built, so pointers from FindModel stay valid while the program
        // runs.
        static const std::vector<model_recipe> recipes = Recipes();
        return recipes;
    }

    const model_recipe* FindModel(std::string_view key)
    {
        // Keys must match exactly, including case; on duplicates the first recipe wins.
        for (const model_recipe& recipe : GameModels())
            if (recipe.key == key) return &recipe;
        return nullptr;
    }

    std::string ModelFile(const model_recipe& model)
    {
        return "models/nui/" + model.file + ".nui";
    }

    bool WriteModels(const std::filesystem::path& resources)
    {
        bool written = true;
        // The write stands left of && so that one failure does not stop the remaining models from
        // being written, while the result still stays false.
        for (const model_recipe& model : GameModels())
            written = WriteModelFile(resources / ModelFile(model), model.build()) && written;
        if (!written) spdlog::error("The models in \"{}\" were not all written", resources.string());
        return written;
    }
}
