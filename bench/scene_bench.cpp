/*
 * Times saving and loading a scene at several entity counts, with bare RapidJSON parses of the
 * same files beside them as lower bounds. A world is built the first time its entity count is
 * asked for, and building it also writes the scene file and the entity-info file, so the load and
 * parse runs find their input whichever benchmark goes first. Worlds are shared between benchmarks
 * through one static map, and a load empties and refills the same world that a save writes out.
 * Rates are counted in scene entities, so the benchmarks can be compared at equal size.
 */
#include "components/collision.h"
#include "components/core.h"
#include "components/physics.h"
#include "components/rendering.h"
#include "components/spatial.h"
#include "ecs/coordinator.h"
#include "serialization/json_reader.h"
#include "serialization/scene_file.h"
#include "serialization/text_stream.h"

#include <rapidjson/document.h>
#include <rapidjson/filereadstream.h>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <stdlib.h>

namespace
{
    namespace archetype = corvane::archetype;
    namespace component = corvane::component;

    // A folder of this run's own, so two runs on one machine never share files; removed at exit.
    struct bench_folder
    {
        std::filesystem::path path;

        bench_folder()
        {
            // mkdtemp overwrites the six X's in place and creates the directory, so it needs a
            // writable string rather than a literal. The member is set only when that succeeds;
            // otherwise it stays empty.
            std::string pattern = (std::filesystem::temp_directory_path() / "corvane_scene_bench_XXXXXX").string();
            if (::mkdtemp(pattern.data())) path = pattern;
        }
        ~bench_folder()
        {
            // The error_code overload reports a failed removal through its argument. The throwing
            // one could let an exception out of a destructor, which ends the program.
            std::error_code ignored;
            std::filesystem::remove_all(path, ignored);
        }
    };

    const std::filesystem::path& Folder()
    {
        // Created on the first call, which comes from a bench_world constructor while the static
        // map of worlds already exists. Statics are destroyed in reverse order, so at exit the
        // folder is removed before the worlds are.
        static const bench_folder folder;
        return folder.path;
    }

    // A world shaped like a level: props, moving bodies and lights, each with a name.
    struct bench_world
    {
        std::unique_ptr<corvane::coordinator::instance> world = std::make_unique<corvane::coordinator::instance>();
        std::string scene_path;
        std::string info_path;

        // Builds the world completely and saves it once, so both files exist before any timed loop
        // starts. The entity count is part of the file names, which keeps worlds of different
        // sizes from overwriting each other's files.
        explicit bench_world(int entities)
        {
            const auto& folder = Folder();
            scene_path = (folder / ("scene_" + std::to_string(entities) + ".json")).string();
            info_path = (folder / ("info_" + std::to_string(entities) + ".json")).string();

            world->component_manager.RegisterComponents();
            world->archetype_manager.ThreadFreeList();
            const std::vector<std::vector<const component::info*>> layouts = {
                Infos<transform, rotation, scale, name, mesh, boundingbox>(),
                Infos<transform, rotation, scale, name, mesh, boundingbox, rigidbody, rigidforce, mass>(),
                Infos<transform, name, light>(),
            };
            std::vector<archetype::instance*> archetypes;
            for (const auto& layout : layouts) archetypes.push_back(world->archetype_manager.GetOrCreateArchetype(layout));
            // Entities are dealt to the three layouts in turn. With 100 entities the first layout
            // gets 34 (0, 3, ... 99) and the other two get 33 each.
            for (int i = 0; i < entities; ++i)
            {
                archetype::instance& target = *archetypes[i % archetypes.size()];
                const auto made = target.CreateEntity();
                // The handle from CreateEntity gives only an index here; the record at that index
                // holds the PoolDetails that GetComponent needs to reach this entity's components.
                const auto& record = world->archetype_manager.Entities()[made->GlobalIndex];
                target.GetComponent<name>(record.PoolDetails).Name = "Entity " + std::to_string(i);
                // Name and transform are in all three layouts, so these two writes hold for
                // whichever archetype was picked; a new layout must include both. Entity 4 lands
                // at {2, 1.25, -1}.
                target.GetComponent<transform>(record.PoolDetails).Position = {i * 0.5f, 1.25f, -i * 0.25f};
            }
            world->SaveScene(scene_path, info_path);
        }

        template <typename... T>
        static std::vector<const component::info*> Infos()
        {
            // Puts the entity component in front of the listed ones, so Infos<transform, name,
            // light>() gives four pointers.
            return {&component::info_v<component::entity>, &component::info_v<T>...};
        }
    };

    bench_world& World(int entities)
    {
        static std::map<int, std::unique_ptr<bench_world>> worlds;
        // A count seen for the first time inserts a null pointer, which is what marks the world as
        // not yet built. The library may call a benchmark function several times while it settles
        // on an iteration count, and later calls get the finished world back.
        auto& found = worlds[entities];
        if (!found) found = std::make_unique<bench_world>(entities);
        return *found;
    }

    void SaveScene(benchmark::State& state)
    {
        bench_world& w = World(static_cast<int>(state.range(0)));
        // The files already exist from the world's construction, so this times writing over them.
        for (auto _ : state) benchmark::DoNotOptimize(w.world->SaveScene(w.scene_path, w.info_path));
        state.SetItemsProcessed(state.iterations() * state.range(0));
    }

    void LoadScene(benchmark::State& state)
    {
        bench_world& w = World(static_cast<int>(state.range(0)));
        // Emptying the world is inside the timed loop, so the result is the cost of reset plus
        // load. The reset is also what lets the same scene be loaded again on the next pass.
        for (auto _ : state)
        {
            // What a scene change does before loading.
            w.world->ResetAllEntities();
            w.world->archetype_manager.ThreadFreeList();
            benchmark::DoNotOptimize(corvane::serial::LoadScene(*w.world, w.scene_path, w.info_path));
        }
        state.SetItemsProcessed(state.iterations() * state.range(0));
    }

    void Parse(const std::string& path, std::vector<char>& buffer)
    {
        std::FILE* file = std::fopen(path.c_str(), "rb");
        // The stream refills the caller's buffer from the file piece by piece. The buffer is
        // allocated once outside the timed loop, so its allocation is not measured, while opening
        // the file and building and freeing the document are.
        rapidjson::FileReadStream stream(file, buffer.data(), buffer.size());
        rapidjson::Document document;
        document.ParseStream(stream);
        benchmark::DoNotOptimize(document.IsObject());
        std::fclose(file);
    }

    // The floor for loading: RapidJSON parsing the same two files through the same buffer size,
    // building nothing from them.
    void BareParse(benchmark::State& state)
    {
        bench_world& w = World(static_cast<int>(state.range(0)));
        std::vector<char> buffer(corvane::serial::json_reader::buffer_size);
        for (auto _ : state)
        {
            Parse(w.scene_path, buffer);
            Parse(w.info_path, buffer);
        }
        state.SetItemsProcessed(state.iterations() * state.range(0));
    }

    void ParseInMemory(const std::string& path, std::vector<char>& text)
    {
        std::FILE* file = std::fopen(path.c_str(), "rb");
        std::fseek(file, 0, SEEK_END);
        const long size = std::ftell(file);
        std::fseek(file, 0, SEEK_SET);
        text.resize(static_cast<std::size_t>(size) + 1);
        // The read runs before the resize, so the text is cut to the bytes really read plus one
        // for the terminator. For a 10-byte file the vector has 11 elements, element 10 is the
        // zero, and the stream's last pointer points at it.
        text.resize(std::fread(text.data(), 1, static_cast<std::size_t>(size), file) + 1);
        text.back() = '\0';
        std::fclose(file);
        corvane::serial::text_stream stream{text.data(), text.data(), text.data() + text.size() - 1};
        rapidjson::Document document;
        // The iterative flag keeps the parser's state on RapidJSON's own stack instead of
        // recursing, and the other flag checks that strings are valid UTF-8. Both add work that
        // Parse does not do, so the two floors differ in more than how they read the file.
        document.ParseStream<rapidjson::kParseIterativeFlag | rapidjson::kParseValidateEncodingFlag>(stream);
        benchmark::DoNotOptimize(document.IsObject());
    }

    // The floor for the loader as it reads now: each file read whole and parsed from memory
    // with the same flags and whitespace skipping, building only RapidJSON's own document.
    void BareParseInMemory(benchmark::State& state)
    {
        bench_world& w = World(static_cast<int>(state.range(0)));
        // Shared by both files and all iterations, so once it has grown to the larger file later
        // passes reuse its memory.
        std::vector<char> text;
        for (auto _ : state)
        {
            ParseInMemory(w.scene_path, text);
            ParseInMemory(w.info_path, text);
        }
        state.SetItemsProcessed(state.iterations() * state.range(0));
    }

    // The entity-info file alone: it always holds all 5000 records, so at small scenes it is
    // most of what a load parses.
    void BareParseEntityInfo(benchmark::State& state)
    {
        bench_world& w = World(static_cast<int>(state.range(0)));
        std::vector<char> buffer(corvane::serial::json_reader::buffer_size);
        for (auto _ : state) Parse(w.info_path, buffer);
        // Still counted in scene entities and not in records of the info file, so the rate shows
        // what that file costs per entity of the scene.
        state.SetItemsProcessed(state.iterations() * state.range(0));
    }

    // The argument is the entity count and also the key into the map of worlds, so a full run of
    // these five benchmarks builds three worlds.
    BENCHMARK(SaveScene)->Arg(100)->Arg(1000)->Arg(4999)->Unit(benchmark::kMillisecond);
    BENCHMARK(LoadScene)->Arg(100)->Arg(1000)->Arg(4999)->Unit(benchmark::kMillisecond);
    BENCHMARK(BareParse)->Arg(100)->Arg(1000)->Arg(4999)->Unit(benchmark::kMillisecond);
    BENCHMARK(BareParseInMemory)->Arg(100)->Arg(1000)->Arg(4999)->Unit(benchmark::kMillisecond);
    BENCHMARK(BareParseEntityInfo)->Arg(100)->Arg(1000)->Arg(4999)->Unit(benchmark::kMillisecond);
}
