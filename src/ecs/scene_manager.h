#pragma once
#include "ecs/fwd.h"
#include "ecs/types.h"

#include <functional>
#include <string>
#include <vector>

namespace corvane::scene
{
    constexpr const char* scene_list_path = "../../resources/stateloading/StateList.json";
    // Not a scene: a request under this name reloads the current scene.
    constexpr const char* reload_request = "Reload";
    constexpr const char* editor_scene = "Editor";

    // One scene: its name and the three files that make it.
    struct instance
    {
        std::string name;
        std::string scene_file;
        std::string entity_info_file;
        std::string texture_list_file;

        // Loads the files into the (already emptied) world, between the load hooks. False when
        // the files did not load completely (logged).
        bool Load(coordinator::instance& world) const;
    };

    class world_files;

    // The scene list and the current scene. Scenes are read through the world's files, which
    // the manager is given: the storage itself knows no file format.
    class manager
    {
    public:
        manager(coordinator::instance& world, world_files& files, const std::string& list_path = scene_list_path);

        // Switches to the named scene, or reloads the current one for an empty name.
        void ChangeScene(const std::string& name);
        // Points the current scene at other files and reloads it; false when they did not load.
        bool LoadSceneFiles(const std::string& scene_file, const std::string& entity_info_file);

        bool HasScene(const std::string& name) const;
        world_files& Files() const noexcept { return m_files; }
        const instance* Current() const noexcept { return current < scenes.size() ? &scenes[current] : nullptr; }
        std::string CurrentName() const { return Current() ? Current()->name : std::string{}; }

        std::vector<instance> scenes;
        u64 current = 0;

        // Where a loaded scene's texture list goes; set by the texture manager.
        std::function<void(const std::string& texture_list_path)> texture_list_loader;

    private:
        bool ReloadCurrent();

        coordinator::instance& m_coordinator;
        world_files& m_files;
    };
}
