#include "fuzz/scene_fuzz.h"

#include "ecs/coordinator.h"
#include "ecs/world_fixture.h"
#include "serialization/prefab_file.h"
#include "serialization/scene_file.h"

#include <fstream>
#include <memory>
#include <string>

#include <unistd.h>

namespace corvane::fuzz
{
    namespace
    {
        enum class target : std::uint8_t
        {
            scene,
            entity_info,
            prefab,
            count,
        };

        std::string FilePath(const char* name)
        {
            return "/tmp/corvane_fuzz_" + std::to_string(::getpid()) + "_" + name;
        }

        void WriteFile(const std::string& path, const std::uint8_t* data, std::size_t size)
        {
            std::ofstream(path, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
        }

        // One world for every input: building a world per input would cost more than the read.
        struct fuzz_world
        {
            std::unique_ptr<coordinator::instance> world = std::make_unique<coordinator::instance>();
            std::string valid_scene = FilePath("valid_scene.json");
            std::string valid_info = FilePath("valid_info.json");
            std::string input = FilePath("input.json");
            std::string missing_info = FilePath("no_such_file.json");

            fuzz_world()
            {
                world->component_manager.RegisterComponents();
                Reset();
                AddProps();
                // A small valid scene that inputs of entity-info files are read against.
                world->SaveScene(valid_scene, valid_info);
            }

            // Four entities, one deleted again, so the free list is out of order.
            void AddProps()
            {
                const component::manager& registry = world->component_manager;
                const std::array<const component::info*, 3> infos{
                    &component::info_v<component::entity>, registry.FindInfo(archetype::name_guid), registry.FindInfo(archetype::transform_guid)};
                archetype::instance* props = world->archetype_manager.GetOrCreateArchetype(infos);
                for (int i = 0; i < 4; ++i) props->CreateEntity();
                props->DeleteEntity(1);
            }

            ~fuzz_world()
            {
                for (const std::string* path : {&valid_scene, &valid_info, &input}) std::remove(path->c_str());
            }

            void Reset()
            {
                world->ResetAllEntities();
                world->archetype_manager.ThreadFreeList();
            }
        };

        fuzz_world& World()
        {
            static fuzz_world instance;
            return instance;
        }
    }

    bool FuzzSceneFiles(const std::uint8_t* data, std::size_t size)
    {
        if (size == 0) return true;
        fuzz_world& fuzz = World();
        const auto chosen = static_cast<target>(data[0] % static_cast<std::uint8_t>(target::count));
        WriteFile(fuzz.input, data + 1, size - 1);

        fuzz.Reset();
        switch (chosen)
        {
        // Without its entity-info file: the saved table of the valid scene would disagree with
        // almost every input anyway, and reading 5000 records per input slows the search.
        case target::scene: serial::LoadScene(*fuzz.world, fuzz.input, fuzz.missing_info); break;
        case target::entity_info: serial::LoadScene(*fuzz.world, fuzz.valid_scene, fuzz.input); break;
        case target::prefab:
            // Into a world that holds entities already, so remapped indices differ from the file's.
            fuzz.AddProps();
            serial::LoadPrefabs(*fuzz.world, fuzz.input);
            break;
        case target::count: break;
        }
        return static_cast<bool>(test::WorldIsConsistent(*fuzz.world));
    }
}
