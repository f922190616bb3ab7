#include "assets/built_in_models.h"
#include "font_atlas.h"
#include "model_catalogue.h"
#include "nui_writer.h"
#include "texture_list_file.h"
#include "texture_catalogue.h"

#include "components/rendering.h"
#include "ecs/coordinator.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <sstream>

namespace
{
    using namespace corvane;
    using namespace corvane::authoring;
    namespace fs = std::filesystem;

    // Tests run in build/bin, where the game finds its data; the build makes the assets there.
    const fs::path resources = "../../resources";
    const char* const rebuild = ": the build makes it (cmake --build build)";

    std::vector<u8> ReadFile(const fs::path& path)
    {
        std::ifstream file(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    }

    // What the level's meshes show: model and texture names, read back from its scene file.
    struct level_content
    {
        std::set<std::string> models, textures;
    };

    level_content LevelOneContent()
    {
        auto world = std::make_unique<coordinator::instance>();
        world->component_manager.RegisterComponents();
        world->archetype_manager.ThreadFreeList();
        world->scene_manager.ChangeScene("LevelOne");
        level_content content;
        for (const auto& archetype : world->archetype_manager.Archetypes())
        {
            auto& pool = archetype->Pool(0);
            for (u32 row = 0; row < pool.RowCount(); ++row)
                if (auto* look = pool.FindComponent<mesh>(row))
                {
                    // Interface quads are the engine's own model; a mesh never drawn (the
                    // pause toggle's button) names no texture.
                    if (look->Model != assets::quad_model) content.models.insert(look->Model);
                    if (!look->Texture.empty()) content.textures.insert(look->Texture);
                }
        }
        return content;
    }

    using tools_test::TextureList;

    TEST(GameAssets, FirstLevelShowsModelsTheToolsMake)
    {
        const level_content level = LevelOneContent();
        ASSERT_FALSE(level.models.empty());
        for (const std::string& key : level.models)
        {
            const model_recipe* model = FindModel(key);
            ASSERT_NE(model, nullptr) << key;
            EXPECT_TRUE(fs::exists(resources / ModelFile(*model))) << ModelFile(*model) << rebuild;
        }
    }

    // The texture list names every texture the level's meshes show, each by the file the
    // texture tools write and as sRGB, and the dialogue boxes its dialogue shows.
    TEST(GameAssets, FirstLevelsTextureListNamesWhatItShows)
    {
        const auto list = TextureList(resources / "scenes/LevelOne.texture");
        for (const std::string& texture : LevelOneContent().textures) EXPECT_TRUE(list.count(texture)) << texture;
        for (const char* box : {"JumpToy_DialogueBox", "StrongToy_DialogueBox"}) EXPECT_TRUE(list.count(box)) << box;
        for (const auto& [name, value] : list)
        {
            const texture_recipe* texture = FindTexture(name);
            ASSERT_NE(texture, nullptr) << name;
            EXPECT_EQ(value, GameTexturePath(*texture) + " 1");
            EXPECT_TRUE(fs::exists(resources / TextureFile(*texture))) << TextureFile(*texture) << rebuild;
        }
    }

    // The files in resources/ are exactly what the tools write now: the tools are repeatable
    // and the build has made the assets of the tools it built.
    TEST(GameAssets, BuiltAssetsAreWhatTheToolsWrite)
    {
        for (const model_recipe& model : GameModels())
            EXPECT_EQ(ReadFile(resources / ModelFile(model)), EncodeModel(model.build()).value()) << ModelFile(model) << rebuild;
        for (const texture_recipe& texture : GameTextures())
            EXPECT_EQ(ReadFile(resources / TextureFile(texture)),
                      EncodeDDS(texture.paint(texture.width, texture.height), texture.format, texture.space).value())
                << TextureFile(texture) << rebuild;
        for (int face = 0; face < 6; ++face)
            EXPECT_EQ(ReadFile(resources / SkyboxFile(face)),
                      EncodeDDS(PaintSkyboxFace(face, skybox_size), dds_format::bc1, colour_space::srgb).value())
                << SkyboxFile(face) << rebuild;
        for (const game_font& font : game_fonts)
        {
            const auto atlas = BakeGameFont(font);
            ASSERT_TRUE(atlas.has_value()) << font.key;
            const std::string table = GlyphTableJson(*atlas);
            EXPECT_EQ(ReadFile(resources / "fonts" / (std::string(font.key) + ".json")), std::vector<u8>(table.begin(), table.end()))
                << font.key << rebuild;
            EXPECT_EQ(ReadFile(resources / "fonts" / (std::string(font.key) + ".dds")),
                      EncodeDDS(atlas->image, dds_format::bgra8, colour_space::linear, false).value())
                << font.key << rebuild;
        }
    }
}
