/*
 * Puts the JSON readers and writers behind the world_files interface, so that callers need only
 * the interface. Each override forwards its arguments and returns the result unchanged, and
 * DefaultWorldFiles hands out the one shared, stateless object.
 */
#include "ecs/world_files.h"

#include "serialization/prefab_file.h"
#include "serialization/scene_file.h"
#include "serialization/scene_list.h"

namespace corvane::scene
{
    namespace
    {
        // The engine's JSON scene, entity-info, prefab and scene-list files.
        class json_world_files final : public world_files
        {
        public:
            // The qualifier is needed: a bare ReadSceneList would find this member first and call
            // itself without end. The serial:: prefixes below serve the same purpose. The
            // resources folder is left at its default.
            std::vector<instance> ReadSceneList(const std::string& path) override { return scene::ReadSceneList(path); }
            bool LoadScene(coordinator::instance& world, const std::string& scene_file, const std::string& entity_info_file,
                           const std::function<void()>& clear_world, const std::string& texture_list_file) override
            {
                return serial::LoadScene(world, scene_file, entity_info_file, clear_world, texture_list_file);
            }
            bool SaveScene(const coordinator::instance& world, const std::string& scene_file, const std::string& entity_info_file,
                           std::span<const companion_file> companions) override
            {
                return serial::SaveScene(world, scene_file, entity_info_file, companions);
            }
            bool SavePrefabs(const coordinator::instance& world, const std::string& path) override { return serial::SavePrefabs(world, path); }
            bool SavePrefab(const coordinator::instance& world, const std::string& path, const archetype::instance& archetype, u32 row) override
            {
                return serial::SavePrefab(world, path, archetype, row);
            }
            bool LoadPrefabs(coordinator::instance& world, const std::string& path) override { return serial::LoadPrefabs(world, path); }
        };
    }

    world_files& DefaultWorldFiles()
    {
        // Made on the first call, so it is usable even during the start-up of other static
        // objects; callers share it and must not delete it.
        static json_world_files files;
        return files;
    }
}
