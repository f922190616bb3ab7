/*
 * Measures how fast a model file and a DDS texture are parsed, each next to a plain read of the
 * same file. The inputs are generated, written once to the temporary folder on first use and
 * shared by the read and the parse case, so both work on identical bytes. All cases report bytes
 * per second based on the file's size, which makes a parser directly comparable with its floor.
 */
#include "assets/dds_reader.h"
#include "assets/model_file.h"
#include "platform/regular_file.h"

#include "assets/dds_builder.h"
#include "assets/nui_builder.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

// Parsing asset files on the CPU against the floor of reading the same bytes into memory: the
// parsers should cost little beyond the read itself.
namespace
{
    using namespace corvane;

    // A file in the temporary folder for the whole run, removed at exit.
    struct bench_file
    {
        std::string path;

        // The process id in the name keeps two runs at the same time from overwriting or removing
        // each other's files.
        bench_file(const std::string& name, const std::vector<std::uint8_t>& bytes)
            : path((std::filesystem::temp_directory_path() / ("corvane_bench_" + std::to_string(::getpid()) + "_" + name)).string())
        {
            // The stream is a temporary, so it is flushed and closed at the end of this statement,
            // and the file is complete before anyone reads it.
            std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        }
        ~bench_file() { std::filesystem::remove(path); }
    };

    // A character-sized model: a dozen skinned meshes, a 60-bone skeleton and five animations
    // with a key every tick, about 8 MB.
    std::vector<std::uint8_t> CharacterModel()
    {
        using namespace assets_test;
        test_model model;
        for (int m = 0; m < 12; ++m)
        {
            test_mesh mesh;
            for (int v = 0; v < 8000; ++v)
                mesh.vertices.push_back(MakeVertex(float(v), float(m), 0.5f, {v % 60, (v + 1) % 60, -1, -1}, {0.7f, 0.3f, 0.0f, 0.0f}));
            // The indices stay below 8000 and so fit 16 bits. As 7 and 8000 share no factor, the
            // 24000 indices use each vertex exactly three times, in jumps of 7 and not in order.
            for (int i = 0; i < 24000; ++i) mesh.indices.push_back(static_cast<std::uint16_t>((i * 7) % 8000));
            mesh.material = "Material" + std::to_string(m);
            mesh.textures = {"a", "textures/a.dds", "d", "textures/d.dds", "n", "textures/n.dds", "s", "textures/s.dds"};
            model.meshes.push_back(std::move(mesh));
        }
        test_node skeleton{"Armature"};
        test_node* tip = &skeleton;
        for (std::uint32_t b = 0; b < 60; ++b)
        {
            model.bones.push_back({"Bone" + std::to_string(b), b});
            tip->children.push_back({"Bone" + std::to_string(b)});
            // Every third bone becomes the new parent: 1, 2 and 3 hang under 0, then 4, 5 and 6
            // under 3, giving a chain 20 bones deep. The pointer stays valid because the vector
            // holding the new tip gets no further elements; later bones go into the tip's own
            // children.
            if (b % 3 == 0) tip = &tip->children.back();
        }
        for (int a = 0; a < 5; ++a)
        {
            test_animation animation{"Armature|Take" + std::to_string(a), 120.0f, 30.0f, {}, skeleton, model.bones};
            for (std::uint32_t b = 0; b < 60; ++b)
            {
                assets::bone_channel channel;
                // Over five animations, 60 bones and 120 ticks this makes 36000 keys of each kind.
                for (int k = 0; k < 120; ++k)
                {
                    channel.positions.push_back({{float(k), 0, 0}, float(k)});
                    channel.rotations.push_back({glm::quat(1, 0, 0, 0), float(k)});
                    channel.scales.push_back({{1, 1, 1}, float(k)});
                }
                channel.name = "Bone" + std::to_string(b);
                channel.id = b;
                animation.channels.push_back(std::move(channel));
            }
            model.animations.push_back(std::move(animation));
        }
        return BuildNui(model);
    }

    const std::string& ModelPath()
    {
        // Built and written on the first call only; later calls just return the path. The static
        // object's destructor removes the file at exit.
        static const bench_file file("character.nui", CharacterModel());
        return file.path;
    }

    // A 2048 x 2048 BC3 texture with every level, about 5.6 MB.
    const std::string& TexturePath()
    {
        // Twelve levels are the full chain, halving from 2048 down to 1.
        static const bench_file file("wall.dds", assets_test::BlockFile(assets_test::block_format::bc3, 2048, 2048, 12));
        return file.path;
    }

    // Into fresh memory each time, as every load does.
    void ReadFloor(benchmark::State& state, const std::string& path)
    {
        std::size_t size = 0;
        for (auto _ : state)
        {
            std::string bytes;
            platform::ReadWholeFile(path, bytes, bytes.max_size());
            size = bytes.size();
            benchmark::DoNotOptimize(bytes.data());
        }
        state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * size));
    }

    void BM_ModelFileReadFloor(benchmark::State& state) { ReadFloor(state, ModelPath()); }

    void BM_ModelFileParse(benchmark::State& state)
    {
        // Also creates the file if this is the first use, so that work stays outside the timed
        // loop.
        const auto size = static_cast<std::int64_t>(std::filesystem::file_size(ModelPath()));
        for (auto _ : state)
        {
            const assets::model_file file = assets::ParseModelFile(ModelPath());
            // An empty mesh list is taken as a failed load. SkipWithError does not leave the
            // function: the rest of this pass still runs, then the loop ends.
            if (file.contents.meshes.empty()) state.SkipWithError("the model did not load");
            benchmark::DoNotOptimize(file.contents.meshes.data());
        }
        state.SetBytesProcessed(state.iterations() * size);
    }

    void BM_DdsFileReadFloor(benchmark::State& state) { ReadFloor(state, TexturePath()); }

    void BM_DdsFileParse(benchmark::State& state)
    {
        std::size_t size = 0;
        for (auto _ : state)
        {
            // A new reader for each pass, so its allocations and their release are part of the
            // time, as in the read floor.
            dds_reader file;
            if (file.Load(TexturePath()) != dds_result::loaded) state.SkipWithError("the texture did not load");
            size = file.bytes.size();
            benchmark::DoNotOptimize(file.images.data());
        }
        state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * size));
    }

    BENCHMARK(BM_ModelFileReadFloor)->Unit(benchmark::kMicrosecond);
    BENCHMARK(BM_ModelFileParse)->Unit(benchmark::kMicrosecond);
    BENCHMARK(BM_DdsFileReadFloor)->Unit(benchmark::kMicrosecond);
    BENCHMARK(BM_DdsFileParse)->Unit(benchmark::kMicrosecond);
}
