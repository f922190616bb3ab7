#pragma once
#include "ecs/fwd.h"
#include "ecs/types.h"

#include <functional>
#include <span>
#include <string>
#include <vector>

namespace corvane::scene
{
    struct instance;

    // A file saved as part of a scene, in the same save as the scene and entity-info files (the
    // editor's texture list): its path and its whole text.
    struct companion_file
    {
        std::string path;
        std::string text;
    };

    // The files a world is loaded from and saved to. The storage knows only this interface: the
    // persistence layer implements it for the engine's JSON files, and the coordinator is given
    // that implementation when it is built (a test may give it another).
    class world_files
    {
    public:
        virtual ~world_files() = default;

        // The scenes of a scene list file; none when it cannot be read.
        virtual std::vector<instance> ReadSceneList(const std::string& path) = 0;
        // Fills the world from a scene file and its entity-info file, calling `clear_world` to
        // empty it once the scene file has been read; a scene the world could not hold is
        // refused, leaving the world as it was (`clear_world` not called), and gives false. The
        // scene's texture list is not read, but a save of the scene may have replaced it with
        // the other two: an interrupted save is finished or undone for all three.
        virtual bool LoadScene(coordinator::instance& world, const std::string& scene_file, const std::string& entity_info_file,
                               const std::function<void()>& clear_world, const std::string& texture_list_file) = 0;
        // Writes the scene file, the entity-info file and the companions as one save: every file
        // is replaced, or none is, also when the process is killed part-way.
        virtual bool SaveScene(const coordinator::instance& world, const std::string& scene_file, const std::string& entity_info_file,
                               std::span<const companion_file> companions) = 0;
        virtual bool SavePrefabs(const coordinator::instance& world, const std::string& path) = 0;
        virtual bool SavePrefab(const coordinator::instance& world, const std::string& path, const archetype::instance& archetype, u32 row) = 0;
        virtual bool LoadPrefabs(coordinator::instance& world, const std::string& path) = 0;
    };

    // The engine's own files, defined by the persistence layer; usable during static
    // initialisation, since the world is built then.
    world_files& DefaultWorldFiles();
}
