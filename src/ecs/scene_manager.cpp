#include "ecs/scene_manager.h"

#include "ecs/coordinator.h"
#include "serialization/json_reader.h"
#include "serialization/scene_file.h"

#include <spdlog/spdlog.h>

namespace corvane::scene
{
    namespace
    {
        constexpr std::size_t members_per_scene = 3;
    }

    std::vector<instance> ReadSceneList(const std::string& path)
    {
        std::vector<instance> scenes;
        // The reader logs a file that cannot be opened or parsed, or whose root is no object.
        serial::json_reader reader(path);
        if (!reader.IsLoaded()) return scenes;
        // Members in file order; duplicate names are kept, each counts.
        const auto members = reader.document.MemberBegin();
        const std::size_t member_count = reader.document.MemberCount();

        for (std::size_t first = 0; first + members_per_scene <= member_count; first += members_per_scene)
        {
            const auto& scene_member = members[first];
            const auto& info_member = members[first + 1];
            const auto& textures_member = members[first + 2];
            if (!scene_member.value.IsString() || !info_member.value.IsString() || !textures_member.value.IsString())
            {
                spdlog::error("Scene list \"{}\": scene {} has a value that is not a text; the rest of the list is ignored",
                              path, first / members_per_scene);
                break;
            }
            scenes.push_back({textures_member.name.GetString(), scene_member.value.GetString(),
                              info_member.value.GetString(), textures_member.value.GetString()});
        }
        if (member_count % members_per_scene != 0)
            spdlog::warn("Scene list \"{}\" ends with an incomplete scene; it is ignored", path);
        return scenes;
    }

    bool instance::Load(coordinator::instance& world) const
    {
        if (scene_file.empty() || entity_info_file.empty() || texture_list_file.empty()) return false;

        world.system_manager.OnSceneLoadBegin.Fire();
        world.archetype_manager.ThreadFreeList();
        const bool loaded = serial::LoadScene(world, scene_file, entity_info_file);
        if (!loaded)
            spdlog::error("Scene \"{}\" did not load from \"{}\" and \"{}\"", name, scene_file, entity_info_file);
        world.system_manager.OnSceneLoadEnd.Fire();

        if (name != editor_scene && world.scene_manager.texture_list_loader)
            world.scene_manager.texture_list_loader(texture_list_file);
        return loaded;
    }

    manager::manager(coordinator::instance& world, const std::string& list_path)
        : scenes(ReadSceneList(list_path))
        , m_coordinator(world)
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
