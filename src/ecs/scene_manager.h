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

    enum class load_outcome
    {
        refused, // the world could not hold the scene: it is as it was
        partial, // the world holds what could be loaded (logged)
        loaded,
    };

    // One scene: its name and the three files that make it.
    struct instance
    {
        std::string name;
        std::string scene_file;
        std::string entity_info_file;
        std::string texture_list_file;

        // Empties the world and loads the files into it, between the load hooks; a scene of
        // more than the world's pools could hold is refused, leaving the world and the current
        // scene as they were, and no hook fires.
        load_outcome Load(coordinator::instance& world) const;
    };

    // Entities the last scene load left out of the world (logged as it loaded). A save of the
    // world over that scene file would drop them for good, so a save does it only when told to.
    struct load_loss
    {
        std::string scene_file;
        u32 lost_entities = 0;
    };

    class world_files;

    // The scene list and the current scene. Scenes are read through the world's files, which
    // the manager is given: the storage itself knows no file format.
    class manager
    {
    public:
        manager(coordinator::instance& world, world_files& files, const std::string& list_path = scene_list_path);

        // Switches to the named scene, or reloads the current one for an empty name. A scene
        // the world could not hold is refused and the current one loaded again instead.
        void ChangeScene(const std::string& name);
        // Points the current scene at other files (its texture list too, when one is given) and
        // reloads it. Refused: the scene keeps its files and the world what it held.
        load_outcome LoadSceneFiles(const std::string& scene_file, const std::string& entity_info_file, const std::string& texture_list_file = {});

        bool HasScene(const std::string& name) const;
        world_files& Files() const noexcept { return m_files; }
        const instance* Current() const noexcept { return current < scenes.size() ? &scenes[current] : nullptr; }
        std::string CurrentName() const { return Current() ? Current()->name : std::string{}; }

        std::vector<instance> scenes;
        u64 current = 0;

        load_loss lost_on_load;
        // Whether saving the world to `scene_file` would replace the file it was loaded from
        // with fewer entities than that file holds.
        bool SaveWouldDropEntities(const std::string& scene_file) const;

        // Where a loaded scene's texture list goes; set by the texture manager.
        std::function<void(const std::string& texture_list_path)> texture_list_loader;

    private:
        // Reloads the current scene; the world and the current scene stay as they were when its
        // file is refused.
        bool ReloadCurrent();

        coordinator::instance& m_coordinator;
        world_files& m_files;
    };
}
