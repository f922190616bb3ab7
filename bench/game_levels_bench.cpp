#include "app/engine.h"
#include "ecs/coordinator.h"
#include "ecs/system_timing.h"
#include "platform/core_kit.h"
#include "platform/window_system.h"
#include "renderer/render_system.h"
#include "renderer/renderer.h"
#include "scripting/host.h"
#include "systems/dialogue_system.h"

#include <GL/glew.h>
#include <GLFW/glfw3.h>
#include <benchmark/benchmark.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <memory>
#include <string>
#include <thread>
#include <vector>

// Each level as the game plays it, at 1280 x 720 and at the full screen's 1920 x 1080, on
// whatever renderer the display offers (Mesa's software one under Xvfb): the whole game runs in
// this process (its window, every system, the C# scripts), the level is loaded and settles,
// then 300 frames are timed one by one. Reported per level and size: the median frame and its
// frame rate, and the share of the frame each system's frame hooks took. The game, its renderer
// and its C# runtime start once per process, so this is a program of its own.
namespace
{
    using namespace corvane;
    using namespace std::chrono_literals;
    using wall_clock = std::chrono::steady_clock;

    struct frame_size
    {
        int width;
        int height;
    };
    constexpr frame_size frame_sizes[] = {{1280, 720}, {1920, 1080}};
    constexpr int measured_frames = 300;
    // Past the screen wipe that covers the scene change, and past the first draw of each
    // shader program, which the software renderer compiles then.
    constexpr int settling_frames = 10;
    constexpr auto scene_change_limit = 60s;
    constexpr double share_worth_a_counter = 1.0; // percent

    // What keeps the game from starting here, said before the window system would end the process.
    const char* MissingPrerequisite()
    {
        namespace fs = std::filesystem;
        std::error_code error;
        if (!std::getenv("DISPLAY")) return "no display: run under xvfb-run";
        if (!fs::exists(window_system::config_path, error)) return "the game's resources are not at ../../resources: run from build/bin";
        if (!fs::exists(mono::host_settings{}.startup_assembly, error)) return "Dependencies/Scriptlib.dll is not built";
        return nullptr;
    }

    // Under a software renderer the drawing happens when the frame is handed to the window;
    // draining the GL queue inside the renderer's own hook makes sure all of it is counted
    // there, not in whichever system next waits on the GL. Its own time is kept as well: the
    // renderer's share split into issuing the frame and drawing it.
    event::instance<>::function swap_hook = nullptr;
    double last_swap_ms = 0.0;
    void SwapAndFinish(void* context)
    {
        const auto started = std::chrono::steady_clock::now();
        swap_hook(context);
        glFinish();
        last_swap_ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
    }

    // The dialogue system's record carries the path system's name; the table shows which is which.
    std::string LabelOf(const system::frame_timing::entry& timed)
    {
        if (timed.guid == dialogue_system::typedef_v.guid) return "dialogue_system";
        return timed.name;
    }

    // One level's 300 frames: the whole frame and each system's part of it, in milliseconds.
    struct level_samples
    {
        std::string level;
        frame_size size;
        std::vector<double> frames;
        std::vector<double> swaps;
        std::vector<std::string> names;
        std::vector<std::vector<double>> systems;
        std::size_t renderer = std::numeric_limits<std::size_t>::max();
    };

    double Median(std::vector<double> values)
    {
        if (values.empty()) return 0.0;
        const auto middle = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
        std::nth_element(values.begin(), middle, values.end());
        if (values.size() % 2) return *middle;
        return (*middle + *std::max_element(values.begin(), middle)) / 2.0;
    }

    double Sum(const std::vector<double>& values)
    {
        double total = 0.0;
        for (const double value : values) total += value;
        return total;
    }

    // The game as scripts/run starts it, on the first scene of its list.
    struct running_game
    {
        std::unique_ptr<kit::context> kit_context = kit::CreateContext();
        std::unique_ptr<coordinator::instance> world = std::make_unique<coordinator::instance>();
        window_system* windows = nullptr;
        system::frame_timing timing;

        static running_game& Get()
        {
            std::unique_ptr<running_game>& game = Owner();
            if (!game) game = std::make_unique<running_game>();
            return *game;
        }

        // Kept here so main can shut the game down before the process ends.
        static std::unique_ptr<running_game>& Owner()
        {
            static std::unique_ptr<running_game> game;
            return game;
        }

        running_game()
        {
            const unsigned cores = std::thread::hardware_concurrency();
            kit_context->scheduler.Start(cores > 1 ? cores - 1 : 1);
            world->archetype_manager.ThreadFreeList();
            mono::host::Configure({});
            Initialize(*world);
            windows = world->GetSystem<window_system>();
            Frame(); // the game's first frame switches to full screen
            DrainGpuInTheRendererHook();
        }

        ~running_game()
        {
            Shutdown(*world);
            kit_context->scheduler.Stop();
        }

        // A window of the measured size wherever the display's screen is larger, resized as
        // the editor's window settings do it.
        void UseBenchmarkSize(frame_size size)
        {
            windows->fullscreen = false;
            glfwSetWindowMonitor(windows->window, nullptr, 0, 0, size.width, size.height, GLFW_DONT_CARE);
            windows->config.Width = size.width;
            windows->config.Height = size.height;
            windows->screen_width = static_cast<u32>(size.width);
            windows->screen_height = static_cast<u32>(size.height);
            if (windows->framebuffer_resizer) windows->framebuffer_resizer(static_cast<u32>(size.width), static_cast<u32>(size.height));
        }

        void DrainGpuInTheRendererHook()
        {
            render_system* drawing = world->GetSystem<render_system>();
            for (auto& hook : world->system_manager.OnPostUpdate.delegates)
            {
                if (hook.context != drawing || hook.call == &SwapAndFinish) continue;
                swap_hook = hook.call;
                hook.call = &SwapAndFinish;
            }
        }

        void Frame()
        {
            world->system_manager.Run();
            world->scene_change_countdown -= world->frame_clock.dt;
        }

        bool FramesUntil(const std::string& scene)
        {
            const auto deadline = wall_clock::now() + scene_change_limit;
            while (world->scene_manager.CurrentName() != scene)
            {
                if (wall_clock::now() > deadline) return false;
                Frame();
            }
            return true;
        }

        bool GoTo(const std::string& scene)
        {
            if (world->scene_manager.CurrentName() == scene) return true;
            // A scene asked for already (a loading screen's level) is carried out first.
            const std::string asked = world->pending_scene;
            if (!asked.empty() && !FramesUntil(asked)) return false;
            if (world->scene_manager.CurrentName() == scene) return true;
            world->RequestSceneChange(scene);
            return FramesUntil(scene);
        }

        bool DrawsAt(frame_size size) const
        {
            const renderer& drawing = renderer::GetInstance();
            return drawing.width == static_cast<u32>(size.width) && drawing.height == static_cast<u32>(size.height);
        }
    };

    std::vector<level_samples>& AllSamples()
    {
        static std::vector<level_samples> samples;
        return samples;
    }

    void LevelFrames(benchmark::State& state, const char* level)
    {
        if (const char* missing = MissingPrerequisite()) return state.SkipWithError(missing);
        running_game& game = running_game::Get();
        if (!game.windows || !game.windows->window) return state.SkipWithError("the game's window did not open");
        if (!game.GoTo(level)) return state.SkipWithError("the level did not load within a minute");
        const frame_size size = frame_sizes[state.range(0)];
        game.UseBenchmarkSize(size);
        for (int i = 0; i < settling_frames; ++i) game.Frame();
        if (!game.DrawsAt(size)) return state.SkipWithError("the renderer does not draw at the measured size");

        level_samples samples{.level = level, .size = size};
        samples.frames.reserve(measured_frames);
        game.world->system_manager.SetFrameTiming(&game.timing);
        for (auto _ : state)
        {
            const auto started = wall_clock::now();
            game.Frame();
            const double seconds = std::chrono::duration<double>(wall_clock::now() - started).count();
            state.SetIterationTime(seconds);

            samples.frames.push_back(seconds * 1e3);
            samples.swaps.push_back(last_swap_ms);
            const auto& systems = game.timing.systems;
            samples.systems.resize(systems.size());
            samples.names.resize(systems.size());
            for (std::size_t i = 0; i < systems.size(); ++i)
            {
                samples.names[i] = LabelOf(systems[i]);
                if (systems[i].guid == render_system::typedef_v.guid) samples.renderer = i;
                samples.systems[i].push_back(static_cast<double>(systems[i].nanoseconds) / 1e6);
            }
        }
        game.world->system_manager.SetFrameTiming(nullptr);
        if (game.world->scene_manager.CurrentName() != level) return state.SkipWithError("the level changed while it was measured");

        const double median = Median(samples.frames);
        state.counters["frame_ms"] = median;
        state.counters["fps"] = median > 0.0 ? 1000.0 / median : 0.0;
        const double all_frames = Sum(samples.frames);
        for (std::size_t i = 0; i < samples.systems.size(); ++i)
        {
            const double share = all_frames > 0.0 ? 100.0 * Sum(samples.systems[i]) / all_frames : 0.0;
            if (share >= share_worth_a_counter) state.counters[samples.names[i] + "_%"] = share;
        }
        state.SetLabel(game.world->paused ? std::string(level) + " (paused)" : std::string(level));
        AllSamples().push_back(std::move(samples));
    }

    // Each system's median and its share of all measured frame time, largest first, the
    // renderer's two parts under it; time spent outside the hooks (the main loop itself) last.
    void PrintShares(const level_samples& samples)
    {
        const double all_frames = Sum(samples.frames);
        if (all_frames <= 0.0) return;
        auto print = [&](const std::string& label, const std::vector<double>& per_frame) {
            std::printf("  %-24s %10.2f %8.1f%%\n", label.c_str(), Median(per_frame), 100.0 * Sum(per_frame) / all_frames);
        };

        std::vector<std::size_t> order;
        double in_systems = 0.0;
        for (std::size_t i = 0; i < samples.systems.size(); ++i)
        {
            const double total = Sum(samples.systems[i]);
            in_systems += total;
            if (total > 0.0) order.push_back(i);
        }
        std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return Sum(samples.systems[a]) > Sum(samples.systems[b]); });

        const double median = Median(samples.frames);
        std::printf("\n%s: median frame %.1f ms (%.2f fps) over %zu frames at %d x %d\n", samples.level.c_str(), median,
                    1000.0 / median, samples.frames.size(), samples.size.width, samples.size.height);
        std::printf("  %-24s %10s %9s\n", "system", "median ms", "% frame");
        for (const std::size_t i : order)
        {
            print(samples.names[i], samples.systems[i]);
            if (i != samples.renderer) continue;
            std::vector<double> issuing(samples.systems[i].size());
            for (std::size_t f = 0; f < issuing.size(); ++f) issuing[f] = samples.systems[i][f] - samples.swaps[f];
            print("  gather, issue passes", issuing);
            print("  swap, drain GL queue", samples.swaps);
        }
        std::printf("  %-24s %10s %8.1f%%\n", "(outside the hooks)", "", 100.0 * (all_frames - in_systems) / all_frames);
    }

    BENCHMARK_CAPTURE(LevelFrames, LevelOne, "LevelOne")->ArgName("1080p")->Arg(0)->Arg(1)->Iterations(measured_frames)->UseManualTime()->Unit(benchmark::kMillisecond);
    BENCHMARK_CAPTURE(LevelFrames, LevelTwo, "LevelTwo")->ArgName("1080p")->Arg(0)->Arg(1)->Iterations(measured_frames)->UseManualTime()->Unit(benchmark::kMillisecond);
    BENCHMARK_CAPTURE(LevelFrames, LevelThree, "LevelThree")->ArgName("1080p")->Arg(0)->Arg(1)->Iterations(measured_frames)->UseManualTime()->Unit(benchmark::kMillisecond);
}

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    // The game's start-up notices would land among the results; warnings and errors still show.
    spdlog::set_level(spdlog::level::warn);
    benchmark::RunSpecifiedBenchmarks();
    for (const level_samples& samples : AllSamples()) PrintShares(samples);
    std::fflush(stdout);
    // The game shuts down through its own path while its window and runtime still exist.
    running_game::Owner().reset();
    benchmark::Shutdown();
    return 0;
}
