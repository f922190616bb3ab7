#include "ecs/coordinator.h"
#include "ecs/system_timing.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <utility>

// What firing the frame stages costs the manager itself, with systems whose hooks do nothing:
// untimed, as every frame of the game runs, and with a frame-timing record handed over, as a
// profiling run does. Untimed, the timing costs the frame one test of a null pointer.
namespace
{
    using namespace corvane;

    template <int N>
    struct idle_system : system::instance
    {
        static constexpr auto typedef_v = system::type::update{.guid = 0x5e7700 + N, .name = "idle"};
        using system::instance::instance;

        int frames = 0;
        void OnUpdate() { benchmark::DoNotOptimize(++frames); }
        void OnPostUpdate() { benchmark::DoNotOptimize(frames); }
    };

    // As many systems as the game registers, each with two frame hooks.
    template <int... N>
    void RegisterIdle(coordinator::instance& world, std::integer_sequence<int, N...>)
    {
        (world.system_manager.RegisterSystem<idle_system<N>>(world, world.component_manager), ...);
    }

    void FireFrameStages(benchmark::State& state)
    {
        auto world = std::make_unique<coordinator::instance>();
        RegisterIdle(*world, std::make_integer_sequence<int, 19>{});
        system::frame_timing timing;
        if (state.range(0)) world->system_manager.SetFrameTiming(&timing);
        for (auto _ : state) world->system_manager.Run();
        world->system_manager.SetFrameTiming(nullptr);
    }

    BENCHMARK(FireFrameStages)->ArgName("timed")->Arg(0)->Arg(1);
}
