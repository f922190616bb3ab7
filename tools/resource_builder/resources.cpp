#include "resources.h"

#include "flow_scenes.h"
#include "level_three.h"
#include "level_two.h"
#include "levels.h"
#include "menus.h"
#include "texture_catalogue.h"
#include "world_builder.h"

#include "components/engine_config.h"
#include "serialization/json_writer.h"
#include "systems/parentchild_system.h"

#include <spdlog/spdlog.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace corvane::authoring
{
    namespace
    {
        // How the running game names the resources folder: two folders below the repository.
        constexpr const char* game_root = "../../resources/";

        struct scene_recipe
        {
            std::string name;
            std::function<void(world_builder&)> build;
            std::vector<std::string> textures;
        };

        // A level shows its own textures and those of the pause menu.
        std::vector<std::string> WithPauseMenu(std::vector<std::string> textures)
        {
            for (std::string& texture : PauseMenuTextures()) textures.push_back(std::move(texture));
            return textures;
        }

        // The game's order: the first scene of the list is the one the game opens. "Editor"
        // turns the editor on; it starts empty and levels are opened into it, so it comes last
        // and is never played.
        std::vector<scene_recipe> Scenes()
        {
            const auto cutscene = [](const char* scene) {
                return scene_recipe{scene, [scene](world_builder& build) { BuildCutscene(build, scene); }, CutsceneTextures(scene)};
            };
            const auto loading = [](const char* scene) {
                return scene_recipe{scene, [scene](world_builder& build) { BuildLoading(build, scene); }, LoadingTextures(scene)};
            };
            return {
                {"Splash", BuildSplash, SplashTextures()},
                {"MainMenu", BuildMainMenu, MainMenuTextures()},
                {"LevelSelect", BuildLevelSelect, LevelSelectTextures()},
                {"Credits", BuildCredits, CreditsTextures()},
                cutscene("Cutscene_First"),
                loading("LoadingOne"),
                // The textures its meshes show, and the dialogue boxes its dialogue shows.
                {"LevelOne", BuildLevelOne, WithPauseMenu(LevelOneTextures())},
                loading("LoadingTwo"),
                {"LevelTwo", BuildLevelTwo, WithPauseMenu(LevelTwoTextures())},
                cutscene("Cutscene_Second"),
                loading("LoadingThree"),
                {"LevelThree", BuildLevelThree, WithPauseMenu(LevelThreeTextures())},
                cutscene("Cutscene_Third"),
                cutscene("Cutscene_Last"),
                {"Editor", [](world_builder&) {}, {}},
            };
        }

        std::string ScenePath(const scene_recipe& scene) { return "scenes/" + scene.name + ".json"; }
        std::string EntityInfoPath(const scene_recipe& scene) { return "scenes/" + scene.name + "_EntityInfo.json"; }
        std::string TextureListPath(const scene_recipe& scene) { return "scenes/" + scene.name + ".texture"; }

        bool WriteScene(const std::filesystem::path& root, const scene_recipe& scene)
        {
            auto world = std::make_unique<coordinator::instance>();
            world->component_manager.RegisterComponents();
            world->archetype_manager.ThreadFreeList();
            world_builder builder(*world);
            scene.build(builder);
            // Children are stored where the game puts them (at their parent, shifted by their
            // offsets), so a scene opened in the editor and saved unchanged keeps its bytes.
            parentchild_system(*world).OnUpdate();
            return world->SaveScene((root / ScenePath(scene)).string(), (root / EntityInfoPath(scene)).string());
        }

        bool WriteTextureList(const std::filesystem::path& root, const scene_recipe& scene)
        {
            serial::json_writer out((root / TextureListPath(scene)).string());
            out.writer.StartObject();
            for (const std::string& texture : scene.textures)
            {
                const texture_recipe* recipe = FindTexture(texture);
                if (!recipe)
                {
                    spdlog::error("The texture list of {} names \"{}\", which no texture recipe paints", scene.name, texture);
                    return false;
                }
                out.writer.Key(texture.c_str());
                const std::string value = GameTexturePath(*recipe) + (recipe->space == colour_space::srgb ? " 1" : " 0");
                out.writer.String(value.c_str());
            }
            out.writer.EndObject();
            return out.Close();
        }

        // Three members per scene: scene file, entity-info file, then the scene's own name
        // naming its texture list.
        bool WriteSceneList(const std::filesystem::path& root, const std::vector<scene_recipe>& scenes)
        {
            serial::json_writer out((root / "stateloading/StateList.json").string());
            out.writer.StartObject();
            for (const scene_recipe& scene : scenes)
            {
                for (const std::string& path : {ScenePath(scene), EntityInfoPath(scene), TextureListPath(scene)})
                {
                    out.writer.Key(scene.name.c_str());
                    out.writer.String((game_root + path).c_str());
                }
            }
            out.writer.EndObject();
            return out.Close();
        }

        bool WriteConfig(const std::filesystem::path& root)
        {
            engine config;
            config.Window = "Corvane";
            config.Width = 1920;
            config.Height = 1080;
            serial::json_writer out((root / "assetloading/config.json").string());
            serial::WriteObject(config, out.writer);
            return out.Close();
        }
    }

    bool WriteResources(const std::filesystem::path& root)
    {
        for (const char* folder : {"scenes", "stateloading", "assetloading"})
            std::filesystem::create_directories(root / folder);

        const std::vector<scene_recipe> scenes = Scenes();
        bool written = WriteConfig(root) && WriteSceneList(root, scenes);
        for (const scene_recipe& scene : scenes)
            written = written && WriteScene(root, scene) && WriteTextureList(root, scene);

        if (!written) spdlog::error("The resources in \"{}\" were not all written", root.string());
        return written;
    }
}
