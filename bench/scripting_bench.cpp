#include "components/component_list.h"
#include "ecs/coordinator.h"
#include "scripting/entity_lookup.h"
#include "scripting/host.h"
#include "scripting/scripting_system.h"

#include <benchmark/benchmark.h>
#include <spdlog/spdlog.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <numbers>
#include <string>

// The PreUpdate and Update passes over entities that run the game's moving-platform script,
// against the floor of the same work done by a direct C++ call per entity.
namespace
{
    using namespace corvane;

    constexpr const char* script_library = "Dependencies/Scriptlib.dll";

    // The runtime needs its system assemblies and our script library; without either the
    // benchmark is skipped rather than left to abort in the runtime's start-up.
    const char* MissingRuntimePart()
    {
        namespace fs = std::filesystem;
        std::error_code error;
        // The runtime's core library, bundled beside the program or where Debian installs it.
        const bool has_core_library = fs::exists("Dependencies/mono/lib/mono/4.5/mscorlib.dll", error) ||
                                      fs::exists("/usr/lib/mono/4.5/mscorlib.dll", error);
        if (!has_core_library) return "the C# runtime's system assemblies are not installed";
        if (!fs::exists(script_library, error)) return "Dependencies/Scriptlib.dll is not built";
        return nullptr;
    }

    mono::host* Runtime()
    {
        static mono::host* runtime = [] {
            if (MissingRuntimePart()) return static_cast<mono::host*>(nullptr);
            mono::host::Configure({});
            // The start-up notice would land in the benchmark's own output.
            const spdlog::level::level_enum level = spdlog::default_logger()->level();
            spdlog::default_logger()->set_level(spdlog::level::warn);
            mono::host& started = mono::host::GetInstance();
            spdlog::default_logger()->set_level(level);
            return started.IsRunning() ? &started : nullptr;
        }();
        return runtime;
    }

    struct scripted_scene
    {
        std::unique_ptr<coordinator::instance> world = std::make_unique<coordinator::instance>();
        scripting_system* scripts = nullptr;

        scripted_scene(u32 entities, bool with_scripts)
        {
            world->component_manager.RegisterComponents();
            world->archetype_manager.ThreadFreeList();
            if (with_scripts) scripts = world->system_manager.RegisterSystem<scripting_system>(*world, world->component_manager);
            const std::vector<const component::info*> infos = {&component::info_v<component::entity>, &component::info_v<name>,
                                                               &component::info_v<transform>, &component::info_v<entityscript>};
            archetype::instance& platforms = *world->archetype_manager.GetOrCreateArchetype(infos);
            for (u32 i = 0; i < entities; ++i)
            {
                const component::entity created = *platforms.CreateEntity();
                platforms.GetComponent<entityscript>(world->archetype_manager.Entities()[created.GlobalIndex].PoolDetails).ScriptIDs.push_back({"MovingPlatform"});
            }
            world->frame_clock.dt = 1.0f / 60.0f;
        }
    };

    void BM_ScriptPasses(benchmark::State& state)
    {
        if (const char* missing = MissingRuntimePart()) return state.SkipWithError(missing);
        if (!Runtime()) return state.SkipWithError("the C# runtime did not start");
        const u32 entities = static_cast<u32>(state.range(0));
        scripted_scene scene(entities, true);
        scene.scripts->OnSceneLoadEnd();
        if (scene.scripts->ScriptedEntityCount() != entities) return state.SkipWithError("the moving platform script did not bind");

        for (auto _ : state)
        {
            scene.scripts->OnPreUpdate();
            scene.scripts->OnPostUpdate();
        }
        benchmark::DoNotOptimize(scene.world->script_calls_done);
        state.counters["per_entity"] = benchmark::Counter(static_cast<double>(entities), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    }
    BENCHMARK(BM_ScriptPasses)->Arg(1)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

    // What the script does, called directly: report the empty PreUpdate; then advance the
    // clock, ease along the trip, find the transform by index and move it; report.
    struct native_platform
    {
        u32 entity;
        Vector3f start;
        f32 time = 0;

        void PreUpdate(coordinator::instance& world)
        {
            std::scoped_lock lock(world.script_calls_mutex);
            ++world.script_calls_done;
        }

        void Update(coordinator::instance& world, f32 dt)
        {
            constexpr Vector3f travel{0, 0, 6};
            constexpr f32 round_trip = 8.0f;
            time = std::fmod(time + dt, round_trip);
            const f32 along = (1.0f - static_cast<f32>(std::cos(2.0 * std::numbers::pi * time / round_trip))) * 0.5f;
            if (auto* place = static_cast<transform*>(mono::FindComponent(world, entity, transform::typedef_v.guid)))
                place->Position = {start.x + travel.x * along, start.y + travel.y * along, start.z + travel.z * along};
            std::scoped_lock lock(world.script_calls_mutex);
            ++world.script_calls_done;
        }
    };

    void BM_NativePasses(benchmark::State& state)
    {
        const u32 entities = static_cast<u32>(state.range(0));
        scripted_scene scene(entities, false);
        std::vector<native_platform> platforms;
        for (u32 i = 0; i < entities; ++i) platforms.push_back({i, {}});
        coordinator::instance& world = *scene.world;

        for (auto _ : state)
        {
            for (native_platform& platform : platforms) platform.PreUpdate(world);
            for (native_platform& platform : platforms) platform.Update(world, world.frame_clock.dt);
        }
        benchmark::DoNotOptimize(world.script_calls_done);
        state.counters["per_entity"] = benchmark::Counter(static_cast<double>(entities), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    }
    BENCHMARK(BM_NativePasses)->Arg(1)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);
}
