/*
 * Times the project's JSON writer and reader on an invented scene, without building an entity
 * world. The structs are described to the serializer by the RTTR registration at the end, so a new
 * member needs an entry there as well. Each benchmark makes its own file at the same path and
 * removes it afterwards, so they must run one after the other.
 */
#include "serialization/json_reader.h"
#include "serialization/json_writer.h"

#include "components/vector.h"
#include "ecs/types.h"

#include <rttr/registration>

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <unordered_set>
#include <vector>

#include <unistd.h>

namespace
{
    struct bench_position
    {
        float x = 0.0f;
        float y = 0.0f;
        float z = 0.0f;
    };

    // Roughly the shape of a transform plus bookkeeping: what a scene file is mostly made of.
    struct bench_row
    {
        u32 index = 0;
        bench_position position;
        bench_position scale;
        std::string name;
        std::unordered_set<u64> links;
    };

    struct bench_scene
    {
        std::vector<bench_row> rows;
    };

    // Also the item count reported per iteration, so rates are in rows.
    constexpr int row_count = 2000;

    bench_scene MakeScene()
    {
        bench_scene scene;
        for (int i = 0; i < row_count; ++i)
        {
            bench_row row;
            row.index = static_cast<u32>(i);
            row.position = {i * 0.5f, -1.25f, 3.0f};
            row.scale = {1.0f, 1.0f, 1.0f};
            row.name = "Entity " + std::to_string(i);
            // A set drops duplicates: row 0 ends up with the single link 0, while row 2 has 2, 6
            // and 14.
            row.links = {u64(i), u64(i) * 3, u64(i) * 7};
            scene.rows.push_back(std::move(row));
        }
        return scene;
    }

    // Unique per run, so two runs on one machine never share the file.
    std::string BenchPath()
    {
        return (std::filesystem::temp_directory_path() / ("corvane_serialization_bench_" + std::to_string(::getpid()) + ".json")).string();
    }

    void WriteScene(benchmark::State& state)
    {
        const bench_scene scene = MakeScene();
        const std::string path = BenchPath();
        for (auto _ : state)
        {
            // Opened inside the loop, so creating and closing the file are timed along with the
            // writing.
            corvane::serial::json_writer file(path);
            corvane::serial::WriteObject(scene, file.writer);
            benchmark::DoNotOptimize(file.Close());
        }
        state.SetItemsProcessed(state.iterations() * row_count);
        std::filesystem::remove(path);
    }
    BENCHMARK(WriteScene)->Unit(benchmark::kMillisecond);

    void ReadScene(benchmark::State& state)
    {
        const std::string path = BenchPath();
        {
            const bench_scene scene = MakeScene();
            corvane::serial::json_writer file(path);
            corvane::serial::WriteObject(scene, file.writer);
            // Closed before the timed loop opens the same path, so that the reader finds the
            // finished file.
            file.Close();
        }
        for (auto _ : state)
        {
            // A fresh scene per pass, so rows are read into an empty vector. Making and freeing it
            // is part of the time.
            bench_scene scene;
            corvane::serial::json_reader file(path);
            corvane::serial::ReadObject(scene, file.document);
            benchmark::DoNotOptimize(scene.rows.data());
        }
        state.SetItemsProcessed(state.iterations() * row_count);
        std::filesystem::remove(path);
    }
    BENCHMARK(ReadScene)->Unit(benchmark::kMillisecond);
}

// RTTR runs this block during static initialisation, before the benchmarks start. The
// reference-wrapper policy makes a property hand out the member itself, so the containers can be
// filled in place; properties without it are read and set by value.
RTTR_REGISTRATION
{
    using namespace rttr;
    registration::class_<bench_position>("Bench Position")
        .constructor<>()(policy::ctor::as_object)
        .property("x", &bench_position::x)
        .property("y", &bench_position::y)
        .property("z", &bench_position::z);
    registration::class_<bench_row>("Bench Row")
        .constructor<>()(policy::ctor::as_object)
        .property("Index", &bench_row::index)
        .property("Position", &bench_row::position)
        .property("Scale", &bench_row::scale)(policy::prop::as_reference_wrapper)
        .property("Name", &bench_row::name)
        .property("Links", &bench_row::links)(policy::prop::as_reference_wrapper);
    registration::class_<bench_scene>("Bench Scene")
        .constructor<>()(policy::ctor::as_object)
        .property("Rows", &bench_scene::rows)(policy::prop::as_reference_wrapper);
}
