#include "assets/asset_manager.h"
#include "ecs/coordinator.h"
#include "renderer/render_system.h"
#include "renderer/renderer.h"

#include <GL/glew.h>
#include <GLFW/glfw3.h>
#include <benchmark/benchmark.h>
#include <glm/gtc/matrix_transform.hpp>

#include <chrono>
#include <memory>
#include <string>

// The first level's frame on the software renderer, pass by pass, and the whole frame against
// a frame that only clears the window and swaps it: the floor any frame costs.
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

    // One window, renderer and gathered first level for the whole run; null without a display.
    struct bench_scene
    {
        GLFWwindow* window = nullptr;
        std::unique_ptr<asset_manager> assets;
        std::unique_ptr<renderer> drawing;
        std::unique_ptr<coordinator::instance> world;
        std::unique_ptr<render_system> gathering;
        render::frame_lists frame;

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
            drawing->SetUpFramebuffers(1280, 720);

            world = std::make_unique<coordinator::instance>();
            world->component_manager.RegisterComponents();
            world->archetype_manager.ThreadFreeList();
            world->scene_manager.ChangeScene("LevelOne");
            world->paused = true;
            gathering = std::make_unique<render_system>(*world);
            gathering->queries = render::BuildGatherQueries(world->component_manager);
            free_camera& view = gathering->editor_camera;
            view.eye = {2, 11, 21};
            view.target = {0, 1, -4};
            view.view = glm::lookAtRH(view.eye, view.target, glm::vec3(0, 1, 0));
            gathering->Gather(frame);
            // The software renderer compiles each program on its first draw: not a frame cost.
            for (const resolution at : resolutions)
            {
                Size(at);
                Frame();
            }
            glFinish();
            return true;
        }

        void Size(resolution at)
        {
            glfwSetWindowSize(window, at.width, at.height);
            if (drawing->width != static_cast<u32>(at.width) || drawing->height != static_cast<u32>(at.height))
                drawing->ResizeFramebuffers(static_cast<u32>(at.width), static_cast<u32>(at.height));
        }

        void Frame()
        {
            drawing->DrawFrame(frame, {gathering->ui_camera.view, gathering->ui_camera.projection}, true);
            glfwSwapBuffers(window);
        }
    };

    // Clear and swap at the window's size: what a frame costs before anything is drawn.
    void ClearAndSwap(benchmark::State& state)
    {
        bench_scene* scene = bench_scene::Get();
        if (!scene) return state.SkipWithError("no display: run under xvfb-run");
        scene->Size(resolutions[state.range(0)]);
        glViewport(0, 0, resolutions[state.range(0)].width, resolutions[state.range(0)].height);
        for (auto _ : state)
        {
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            glfwSwapBuffers(scene->window);
            glFinish();
        }
    }

    void WholeFrame(benchmark::State& state)
    {
        bench_scene* scene = bench_scene::Get();
        if (!scene) return state.SkipWithError("no display: run under xvfb-run");
        scene->Size(resolutions[state.range(0)]);
        for (auto _ : state)
        {
            scene->Frame();
            glFinish();
        }
    }

    // One pass inside whole frames, the GL queue drained before it starts and after it ends.
    void OnePass(benchmark::State& state, const char* pass)
    {
        bench_scene* scene = bench_scene::Get();
        if (!scene) return state.SkipWithError("no display: run under xvfb-run");
        scene->Size(resolutions[state.range(0)]);
        clock_type::time_point started;
        double seconds = 0.0;
        scene->drawing->pass_observer = [&](std::string_view name, bool starting) {
            if (name != pass) return;
            glFinish();
            if (starting)
                started = clock_type::now();
            else
                seconds = std::chrono::duration<double>(clock_type::now() - started).count();
        };
        for (auto _ : state)
        {
            scene->Frame();
            glFinish();
            state.SetIterationTime(seconds);
        }
        scene->drawing->pass_observer = nullptr;
    }

    // A few whole frames each: a software frame takes about a second, and a timed pass that
    // costs little would otherwise make the library run hundreds of frames to measure it.
    void Resolutions(benchmark::internal::Benchmark* bench)
    {
        bench->ArgName("720p_1080p")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);
    }

    // Each level's whole frame at 720p, seen from behind the units' start as a player first
    // sees it: what the levels' own props and lights add to the first level's cost.
    void LevelFrame(benchmark::State& state)
    {
        bench_scene* scene = bench_scene::Get();
        if (!scene) return state.SkipWithError("no display: run under xvfb-run");
        const struct
        {
            const char* scene;
            glm::vec3 eye;
            glm::vec3 target;
        } levels[] = {{"LevelOne", {0, 9, 14}, {0, 1, -6}}, {"LevelTwo", {0, 12, 22}, {0, -1, 4}}, {"LevelThree", {0, 12, 22}, {0, 1, 4}}};
        const auto& level = levels[state.range(0)];
        auto world = std::make_unique<coordinator::instance>();
        world->component_manager.RegisterComponents();
        world->archetype_manager.ThreadFreeList();
        world->scene_manager.ChangeScene(level.scene);
        world->paused = true;
        render_system gathering(*world);
        gathering.queries = render::BuildGatherQueries(world->component_manager);
        gathering.editor_camera.eye = level.eye;
        gathering.editor_camera.target = level.target;
        gathering.editor_camera.view = glm::lookAtRH(level.eye, level.target, glm::vec3(0, 1, 0));
        render::frame_lists frame;
        gathering.Gather(frame);

        scene->Size(resolutions[0]);
        scene->drawing->DrawFrame(frame, {gathering.ui_camera.view, gathering.ui_camera.projection}, true);
        glFinish();
        for (auto _ : state)
        {
            scene->drawing->DrawFrame(frame, {gathering.ui_camera.view, gathering.ui_camera.projection}, true);
            glfwSwapBuffers(scene->window);
            glFinish();
        }
        state.SetLabel(level.scene);
    }

    BENCHMARK(ClearAndSwap)->Apply(Resolutions);
    BENCHMARK(LevelFrame)->ArgName("level")->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->Iterations(3);
    BENCHMARK(WholeFrame)->Apply(Resolutions);
#define CORVANE_PASS_BENCH(pass) BENCHMARK_CAPTURE(OnePass, pass, #pass)->Apply(Resolutions)->UseManualTime()
    CORVANE_PASS_BENCH(UIPass);
    CORVANE_PASS_BENCH(TextPass);
    CORVANE_PASS_BENCH(ShadowPass);
    CORVANE_PASS_BENCH(GeometryPass);
    CORVANE_PASS_BENCH(SSAOPass);
    CORVANE_PASS_BENCH(LightingPass);
    CORVANE_PASS_BENCH(SkyboxPass);
    CORVANE_PASS_BENCH(InstancedPass);
    CORVANE_PASS_BENCH(BlurPass);
    CORVANE_PASS_BENCH(CompositePass);
    CORVANE_PASS_BENCH(DebugPass);
    CORVANE_PASS_BENCH(UICompositePass);
    CORVANE_PASS_BENCH(FinalPass);
#undef CORVANE_PASS_BENCH
}
