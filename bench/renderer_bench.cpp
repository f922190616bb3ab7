#include "assets/asset_manager.h"
#include "ecs/coordinator.h"
#include "renderer/render_system.h"
#include "renderer/renderer.h"

#include <GL/glew.h>
#include <GLFW/glfw3.h>
#include <benchmark/benchmark.h>
#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <time.h>

// Each level's frame as the renderer draws it, at 1280 x 720 and 1920 x 1080, against the floor
// any frame costs at the same size: clearing the window and swapping it. Each level frame also
// reports its ratio to that floor and each pass's share of the frame. The cameras are those of
// the renderer's saved level pictures, so a picture and its timing describe the same frame.
namespace
{
    using namespace corvane;
    using clock_type = std::chrono::steady_clock;

    struct resolution
    {
        int width;
        int height;
    };
    constexpr resolution resolutions[] = {{1280, 720}, {1920, 1080}};

    struct level_view
    {
        const char* scene;
        glm::vec3 eye;
        glm::vec3 target;
    };
    constexpr level_view levels[] = {
        {"LevelOne", {2, 11, 21}, {0, 1, -4}},
        {"LevelTwo", {0, 12, 22}, {0, -1, 4}},
        {"LevelThree", {0, 12, 22}, {0, 1, 4}},
    };

    // Frames whose passes are timed one by one after the timed frames; each pass is drained
    // before and after, which the timed frames are not.
    constexpr int frames_timed_by_pass = 2;
    constexpr int floor_frames = 5;

    double SecondsSince(clock_type::time_point started) { return std::chrono::duration<double>(clock_type::now() - started).count(); }

    // CPU time of the whole process, the software renderer's threads included: on a machine
    // others share it moves far less with their load than the wall clock does.
    double ProcessSeconds()
    {
        timespec now{};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
        return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
    }

    // One loaded level and its gathered frame, kept for the whole run: the draw lists point into
    // the level's component pools.
    struct loaded_level
    {
        std::unique_ptr<coordinator::instance> world;
        std::unique_ptr<render_system> gathering;
        render::frame_lists frame;
    };

    // One window and renderer for the whole run; null without a display.
    struct bench_scene
    {
        GLFWwindow* window = nullptr;
        std::unique_ptr<asset_manager> assets;
        std::unique_ptr<renderer> drawing;
        std::map<int, loaded_level> loaded;

        static bench_scene* Get()
        {
            static std::unique_ptr<bench_scene> scene = [] {
                auto made = std::make_unique<bench_scene>();
                return made->Open() ? std::move(made) : nullptr;
            }();
            return scene.get();
        }

        bool Open()
        {
            if (!glfwInit()) return false;
            glfwWindowHint(GLFW_VISIBLE, GLFW_FALSE);
            glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 4);
            glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 5);
            glfwWindowHint(GLFW_OPENGL_PROFILE, GLFW_OPENGL_CORE_PROFILE);
            window = glfwCreateWindow(1920, 1080, "Corvane renderer benchmark", nullptr, nullptr);
            if (!window) return false;
            glfwMakeContextCurrent(window);
            glfwSwapInterval(0);
            glewExperimental = GL_TRUE;
            if (glewInit() != GLEW_OK) return false;
            while (glGetError() != GL_NO_ERROR) {}

            assets = std::make_unique<asset_manager>();
            drawing = std::make_unique<renderer>(*assets);
            drawing->SetUpFramebuffers(static_cast<u32>(resolutions[0].width), static_cast<u32>(resolutions[0].height));
            return true;
        }

        loaded_level& Level(int index)
        {
            loaded_level& level = loaded[index];
            if (level.world) return level;
            const level_view& view = levels[index];
            level.world = std::make_unique<coordinator::instance>();
            level.world->component_manager.RegisterComponents();
            level.world->archetype_manager.ThreadFreeList();
            level.world->scene_manager.ChangeScene(view.scene);
            level.world->paused = true;
            level.gathering = std::make_unique<render_system>(*level.world);
            level.gathering->queries = render::BuildGatherQueries(level.world->component_manager);
            free_camera& camera = level.gathering->editor_camera;
            camera.eye = view.eye;
            camera.target = view.target;
            camera.view = glm::lookAtRH(view.eye, view.target, glm::vec3(0, 1, 0));
            level.gathering->Gather(level.frame);
            return level;
        }

        void Size(resolution at)
        {
            glfwSetWindowSize(window, at.width, at.height);
            if (drawing->width != static_cast<u32>(at.width) || drawing->height != static_cast<u32>(at.height))
                drawing->ResizeFramebuffers(static_cast<u32>(at.width), static_cast<u32>(at.height));
        }

        void Frame(const loaded_level& level)
        {
            const render_system::interface_camera& ui = level.gathering->ui_camera;
            drawing->DrawFrame(level.frame, {ui.view, ui.projection}, true);
            glfwSwapBuffers(window);
            glFinish();
        }

        void ClearAndSwap(resolution at)
        {
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
            glViewport(0, 0, at.width, at.height);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            glfwSwapBuffers(window);
            glFinish();
        }
    };

    // Clear and swap at the window's size: what a frame costs before anything is drawn.
    void ClearAndSwap(benchmark::State& state)
    {
        bench_scene* scene = bench_scene::Get();
        if (!scene) return state.SkipWithError("no display: run under xvfb-run");
        const resolution at = resolutions[state.range(0)];
        scene->Size(at);
        scene->ClearAndSwap(at);
        for (auto _ : state) scene->ClearAndSwap(at);
    }

    // Each pass's CPU time over a few frames, the GL queue drained around every pass.
    std::map<std::string, double> PassSeconds(bench_scene& scene, const loaded_level& level)
    {
        std::map<std::string, double> seconds;
        double started = 0.0;
        scene.drawing->pass_observer = [&](std::string_view name, bool starting) {
            glFinish();
            if (starting)
                started = ProcessSeconds();
            else
                seconds[std::string(name)] += ProcessSeconds() - started;
        };
        for (int i = 0; i < frames_timed_by_pass; ++i) scene.Frame(level);
        scene.drawing->pass_observer = nullptr;
        return seconds;
    }

    // The whole frame of one level at one size. The counters give the process's CPU time per
    // frame, the floor measured beside it and the frame against it, and each pass's percentage
    // of the passes' CPU time.
    void LevelFrame(benchmark::State& state)
    {
        bench_scene* scene = bench_scene::Get();
        if (!scene) return state.SkipWithError("no display: run under xvfb-run");
        const resolution at = resolutions[state.range(1)];
        const loaded_level& level = scene->Level(static_cast<int>(state.range(0)));
        scene->Size(at);
        // The first frame at a size touches new targets, and the software renderer compiles each
        // program for the state it meets first: neither is a frame's cost.
        scene->Frame(level);

        double frames = 0.0;
        const double cpu_started = ProcessSeconds();
        for (auto _ : state)
        {
            const auto started = clock_type::now();
            scene->Frame(level);
            frames += SecondsSince(started);
        }
        const double cpu = (ProcessSeconds() - cpu_started) / static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));

        const auto floor_started = clock_type::now();
        for (int i = 0; i < floor_frames; ++i) scene->ClearAndSwap(at);
        const double floor = SecondsSince(floor_started) / floor_frames;
        const double frame = frames / static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
        state.counters["cpu_ms"] = cpu * 1e3;
        state.counters["floor_ms"] = floor * 1e3;
        state.counters["x_floor"] = floor > 0.0 ? frame / floor : 0.0;

        const std::map<std::string, double> passes = PassSeconds(*scene, level);
        double all = 0.0;
        for (const auto& [name, seconds] : passes) all += seconds;
        for (const auto& [name, seconds] : passes)
            if (all > 0.0) state.counters[name + "%"] = 100.0 * seconds / all;
        state.SetLabel(levels[state.range(0)].scene);
    }

    void LevelsAndSizes(benchmark::internal::Benchmark* bench)
    {
        bench->ArgNames({"level", "size"});
        for (int size = 0; size < 2; ++size)
            for (int level = 0; level < 3; ++level) bench->Args({level, size});
        // A software frame takes up to seconds: a few per repetition, and repetitions for medians.
        bench->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
    }

    BENCHMARK(ClearAndSwap)->ArgName("size")->Arg(0)->Arg(1)->Iterations(10)->Unit(benchmark::kMillisecond)->UseRealTime();
    BENCHMARK(LevelFrame)->Apply(LevelsAndSizes);
}
