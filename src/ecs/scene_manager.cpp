#include "ecs/scene_manager.h"

#include "ecs/coordinator.h"
#include "ecs/world_files.h"

#include <spdlog/spdlog.h>

namespace corvane::scene
{
    bool instance::Load(coordinator::instance& world) const
    {
        if (scene_file.empty() || entity_info_file.empty() || texture_list_file.empty()) return false;

        world.system_manager.OnSceneLoadBegin.Fire();
        world.archetype_manager.ThreadFreeList();
        const bool loaded = world.scene_manager.Files().LoadScene(world, scene_file, entity_info_file);
        if (!loaded)
            spdlog::error("Scene \"{}\" did not load from \"{}\" and \"{}\"", name, scene_file, entity_info_file);
        world.system_manager.OnSceneLoadEnd.Fire();

        if (name != editor_scene && world.scene_manager.texture_list_loader)
            world.scene_manager.texture_list_loader(texture_list_file);
        return loaded;
    }

    manager::manager(coordinator::instance& world, world_files& files, const std::string& list_path)
        : scenes(files.ReadSceneList(list_path))
        , m_coordinator(world)
        , m_files(files)
    {
    }

    bool manager::HasScene(const std::string& name) const
    {
        for (const auto& scene : scenes)
            if (scene.name == name) return true;
        return false;
    }

    bool manager::ReloadCurrent()
    {
        m_coordinator.ResetAllEntities();
        const instance* scene = Current();
        return scene && scene->Load(m_coordinator);
    }

    void manager::ChangeScene(const std::string& name)
    {
        if (name.empty())
        {
            if (scenes.empty()) spdlog::warn("The scene list is empty: there is no scene to open");
            ReloadCurrent();
            return;
        }
        for (u64 i = 0; i < scenes.size(); ++i)
        {
            if (scenes[i].name != name) continue;
            m_coordinator.ResetAllEntities();
            current = i;
            scenes[i].Load(m_coordinator);
            return;
        }
    }

    bool manager::LoadSceneFiles(const std::string& scene_file, const std::string& entity_info_file)
    {
        if (scenes.empty())
        {
            spdlog::error("No scene to load \"{}\" into: the scene list is empty", scene_file);
            return false;
        }
        scenes[current].scene_file = scene_file;
        if (!entity_info_file.empty()) scenes[current].entity_info_file = entity_info_file;
        return ReloadCurrent();
    }
}
