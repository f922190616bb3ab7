/*
 * Measures what running C# scripts through the Mono runtime costs, next to the same work done in
 * plain C++. One pair of benchmarks compares whole passes over scripted entities, the other
 * compares a single engine call made from managed code through two function pointers. Those that
 * need the runtime first check that its files exist, then start it once for the process, and skip
 * with a message if either step fails. Each benchmark builds a fresh scene, so entities and call
 * counts do not carry over from one to the next.
 */
#include "components/component_list.h"
#include "ecs/coordinator.h"
#include "scripting/engine_calls.h"
#include "scripting/entity_lookup.h"
#include "scripting/host.h"
#include "scripting/internal_calls.h"
#include "scripting/scripting_system.h"

#include <benchmark/benchmark.h>
#include <mono/metadata/appdomain.h>
#include <mono/metadata/assembly.h>
#include <mono/metadata/class.h>
#include <mono/metadata/loader.h>
#include <mono/metadata/object.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <numbers>
#include <string>
#include <string_view>

// The PreUpdate and Update passes over entities that run the game's moving-platform script,
// against the floor of the same work done by a direct C++ call per entity; and one engine call
// made from managed code on the main thread, as registered against the engine function alone.
namespace
{
    using namespace corvane;

    // Relative, like the other library paths here, so the benchmark has to be started from the
    // folder that holds Dependencies.
    constexpr const char* script_library = "Dependencies/Scriptlib.dll";

    // The runtime needs its system assemblies and our script library; without either the
    // benchmark is skipped rather than left to abort in the runtime's start-up.
    const char* MissingRuntimePart()
    {
        namespace fs = std::filesystem;
        // With an error_code, exists gives false for a path that cannot be examined instead of
        // throwing, so an unreadable folder counts as a missing one.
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
        // The initialiser runs once and its result is kept, null included, so a failed start is
        // not tried again. The files are checked here too, so the runtime is not started without
        // them whoever calls this.
        static mono::host* runtime = [] {
            if (MissingRuntimePart()) return static_cast<mono::host*>(nullptr);
            mono::host::Configure({});
            // The start-up notice would land in the benchmark's own output.
            const spdlog::level::level_enum level = spdlog::default_logger()->level();
            // Warnings and errors still get through during start-up. The earlier level is put back
            // right after, so later logging is unaffected.
            spdlog::default_logger()->set_level(spdlog::level::warn);
            mono::host& started = mono::host::GetInstance();
            spdlog::default_logger()->set_level(level);
            return started.IsRunning() ? &started : nullptr;
        }();
        return runtime;
    }

    // A world of entities that each have a name, a transform and one script entry. The native
    // benchmark asks for the same entities without the scripting system, which leaves the pointer
    // to it null.
    struct scripted_scene
    {
        // Held on the heap, so the world keeps its address while the scripting system, which was
        // given a reference to it, is in use.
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
                // One script per entity is what lets BM_ScriptPasses compare the bound count with
                // the entity count.
                platforms.GetComponent<entityscript>(world->archetype_manager.Entities()[created.GlobalIndex].PoolDetails).ScriptIDs.push_back({"MovingPlatform"});
            }
            // Set by hand to a fixed 60 steps a second, so the work in each frame does not depend
            // on how fast the benchmark runs.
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
        // OnSceneLoadEnd has to come first, as the count is taken from what it bound. Without this
        // check, entities whose script failed to bind would make a pass look cheaper than it is.
        if (scene.scripts->ScriptedEntityCount() != entities) return state.SkipWithError("the moving platform script did not bind");

        for (auto _ : state)
        {
            scene.scripts->OnPreUpdate();
            scene.scripts->OnPostUpdate();
        }
        benchmark::DoNotOptimize(scene.world->script_calls_done);
        // The flags multiply the value by the iterations, divide by the elapsed time and then
        // invert, which gives seconds per entity for both passes together. With 1000 entities, 10
        // iterations in 2 ms are 5 million entities a second, shown as 200 ns.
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
            // The lock is taken for each single increment, so its cost is part of the floor.
            std::scoped_lock lock(world.script_calls_mutex);
            ++world.script_calls_done;
        }

        void Update(coordinator::instance& world, f32 dt)
        {
            constexpr Vector3f travel{0, 0, 6};
            constexpr f32 round_trip = 8.0f;
            // Wraps the clock into the range from 0 up to 8 seconds, so it does not grow and lose
            // precision over a long run. At 60 steps a second one trip takes 480 frames.
            time = std::fmod(time + dt, round_trip);
            // Half a cosine wave, slow at both ends: 0 at time 0, 0.5 at 2 seconds, 1 at 4
            // seconds, then back. With a travel of 6 along z, the platform stands 0, 3 and 6 units
            // from its start at those times.
            const f32 along = (1.0f - static_cast<f32>(std::cos(2.0 * std::numbers::pi * time / round_trip))) * 0.5f;
            // A null result leaves the position alone, but the call is still counted below.
            if (auto* place = static_cast<transform*>(mono::FindComponent(world, entity, transform::typedef_v.guid)))
                place->Position = {start.x + travel.x * along, start.y + travel.y * along, start.z + travel.z * along};
            // Taken only after the move, so the lookup and the write to the transform happen
            // outside the lock.
            std::scoped_lock lock(world.script_calls_mutex);
            ++world.script_calls_done;
        }
    };

    void BM_NativePasses(benchmark::State& state)
    {
        const u32 entities = static_cast<u32>(state.range(0));
        scripted_scene scene(entities, false);
        std::vector<native_platform> platforms;
        // Platform i looks its transform up by index i, which counts on a new world numbering its
        // entities from 0 upward.
        for (u32 i = 0; i < entities; ++i) platforms.push_back({i, {}});
        coordinator::instance& world = *scene.world;

        for (auto _ : state)
        {
            // All PreUpdates finish before the first Update, as in two separate passes over the
            // entities. Merging the loops would change the memory access pattern being compared.
            for (native_platform& platform : platforms) platform.PreUpdate(world);
            for (native_platform& platform : platforms) platform.Update(world, world.frame_clock.dt);
        }
        benchmark::DoNotOptimize(world.script_calls_done);
        state.counters["per_entity"] = benchmark::Counter(static_cast<double>(entities), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    }
    BENCHMARK(BM_NativePasses)->Arg(1)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

    constexpr const char* call_loop_assembly = "BenchDependencies/EngineCallLoop.dll";
    // Compared as a whole string with the registered names, so the parameter list must match too.
    constexpr const char* measured_call = "CSScript.Tools.Tag::IsPushable(uint)";
    // One invocation from C++ makes this many engine calls, which spreads the cost of entering
    // managed code: an entry of 1 microsecond adds 1 ns to each call.
    constexpr int calls_per_loop = 1000;

    // The loop's two entry points, once its calls are registered: the one scripts reach and the
    // engine function itself.
    MonoClass* CallLoop()
    {
        // Needs a running runtime, because it asks for the current domain. Both calls are
        // registered before the assembly is opened, so they can be resolved by the time a loop
        // method runs. A failure at any step gives null, which is also kept.
        static MonoClass* loop = [] {
            const auto calls = mono::InternalCalls();
            const auto registered = std::find_if(calls.begin(), calls.end(),
                                                 [](const mono::internal_call& call) { return std::string_view(call.managed_name) == measured_call; });
            if (registered == calls.end()) return static_cast<MonoClass*>(nullptr);
            // This is the pointer taken from the engine's own table, and the next line registers
            // the bare function under a second name with the same signature. The gap between the
            // two results is what the registered entry adds.
            mono_add_internal_call("CallBench.EngineCallLoop::Registered(uint)", registered->function);
            mono_add_internal_call("CallBench.EngineCallLoop::Direct(uint)", reinterpret_cast<const void*>(&MONO_TAG::IsPushable));
            MonoAssembly* assembly = mono_domain_assembly_open(mono_domain_get(), call_loop_assembly);
            return assembly ? mono_class_from_name(mono_assembly_get_image(assembly), "CallBench", "EngineCallLoop") : nullptr;
        }();
        return loop;
    }

    void BM_EngineCallFromScript(benchmark::State& state, const char* loop_method)
    {
        if (const char* missing = MissingRuntimePart()) return state.SkipWithError(missing);
        if (!Runtime()) return state.SkipWithError("the C# runtime did not start");
        MonoClass* loop = CallLoop();
        // The 2 is the number of parameters the method must take, matching the count and entity
        // passed below.
        MonoMethod* method = loop ? mono_class_get_method_from_name(loop, loop_method, 2) : nullptr;
        if (!method) return state.SkipWithError("the engine call loop is not built");
        // A live world whose entity 0 has no pushable tag: the lookup runs to its end.
        scripted_scene scene(1, true);
        int count = calls_per_loop;
        u32 entity = 0;
        // Mono takes value-type arguments by address, so both variables must outlive the timed
        // loop. The null object in the call below fits a static method.
        void* arguments[] = {&count, &entity};

        for (auto _ : state)
        {
            MonoObject* thrown = nullptr;
            MonoObject* hits = mono_runtime_invoke(method, nullptr, arguments, &thrown);
            // Given somewhere to store it, Mono hands a managed exception back through thrown. The
            // return matters as much as the skip, since SkipWithError does not leave the loop by
            // itself.
            if (thrown || !hits) return state.SkipWithError("the loop threw");
            benchmark::DoNotOptimize(hits);
        }
        state.counters["per_call"] = benchmark::Counter(calls_per_loop, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    }
    BENCHMARK_CAPTURE(BM_EngineCallFromScript, registered, "RunRegistered")->Unit(benchmark::kMicrosecond);
    BENCHMARK_CAPTURE(BM_EngineCallFromScript, engine_function_alone, "RunDirect")->Unit(benchmark::kMicrosecond);
}
