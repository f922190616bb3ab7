#include "components/hierarchy.h"
#include "components/spatial.h"
#include "ecs/coordinator.h"
#include "editor/imgui_system.h"
#include "editor/panels.h"
#include "renderer/render_system.h"
#include "renderer/renderer.h"

#include <GL/glew.h>
#include <GLFW/glfw3.h>
#include <benchmark/benchmark.h>
#include <glm/gtc/matrix_transform.hpp>

#include <memory>

// The editor's overhead: a frame of the largest level with the editor drawn over it (panels,
// both viewports showing the frame, the gizmo on a selected entity) against the same frame as
// the game draws it, both at 1280 x 720 through the same camera on the software renderer.
namespace
{
    using namespace corvane;
    constexpr int frame_width = 1280;
    constexpr int frame_height = 720;
    constexpr const char* largest_level = "LevelOne";

    // Other benchmarks of the program draw through windows of their own: each benchmark here
    // works on its own context and hands the previous one back.
    struct context_guard
    {
        GLFWwindow* previous = glfwGetCurrentContext();
        ~context_guard() { glfwMakeContextCurrent(previous); }
    };

    struct editor_scene
    {
        GLFWwindow* window = nullptr;
        std::unique_ptr<coordinator::instance> world;
        render_system* drawing = nullptr;
        std::unique_ptr<imgui_system> editor;

        static editor_scene* Get()
        {
            static std::unique_ptr<editor_scene> scene = [] {
                auto made = std::make_unique<editor_scene>();
                return made->Open() ? std::move(made) : nullptr;
            }();
            return scene.get();
        }

        bool Open()
        {
            if (!glfwInit()) return false;
            const context_guard keep;
            glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 4);
            glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 5);
            glfwWindowHint(GLFW_OPENGL_PROFILE, GLFW_OPENGL_CORE_PROFILE);
            window = glfwCreateWindow(frame_width, frame_height, "Corvane editor benchmark", nullptr, nullptr);
            if (!window) return false;
            glfwMakeContextCurrent(window);
            glfwSwapInterval(0);
            glewExperimental = GL_TRUE;
            if (glewInit() != GLEW_OK) return false;
            while (glGetError() != GL_NO_ERROR) {}
            renderer::GetInstance().SetUpFramebuffers(frame_width, frame_height);

            world = std::make_unique<coordinator::instance>();
            world->component_manager.RegisterComponents();
            world->archetype_manager.ThreadFreeList();
            world->scene_manager.ChangeScene(largest_level);
            world->paused = true;
            drawing = world->system_manager.RegisterSystem<render_system>(*world, world->component_manager);
            drawing->window = window;
            free_camera& view = drawing->editor_camera;
            view.eye = {2, 11, 21};
            view.target = {0, 1, -4};
            view.view = glm::lookAtRH(view.eye, view.target, glm::vec3(0, 1, 0));

            editor = std::make_unique<imgui_system>(*world);
            editor->window = window;
            editor->OnSystemCreated();
            if (!editor->IsImGuiReady()) return false;
            SelectSomethingPlaced();
            // The software renderer compiles each program on its first draw: not a frame cost.
            for (int i = 0; i < 3; ++i) EditorFrame();
            glFinish();
            return true;
        }

        // The gizmo is drawn on the selection, as while a designer works.
        void SelectSomethingPlaced()
        {
            for (const auto& archetype : world->archetype_manager.Archetypes())
            {
                const vm::instance& pool = archetype->Pool(0);
                if (pool.RowCount() == 0 || !pool.Column<transform>() || pool.FindColumn(::prefab::typedef_v.guid) >= 0) continue;
                editor->SelectEntity(pool.EntityAt(0).GlobalIndex);
                return;
            }
        }

        void GameFrame()
        {
            drawing->OnUpdate();
            drawing->OnPostUpdate();
        }

        void EditorFrame()
        {
            drawing->OnUpdate();
            glfwPollEvents();
            editor->OnUpdate();
            drawing->OnPostUpdate();
        }
    };

    void GameFrameOfTheLargestLevel(benchmark::State& state)
    {
        editor_scene* scene = editor_scene::Get();
        if (!scene) return state.SkipWithError("no display: run under xvfb-run");
        const context_guard keep;
        glfwMakeContextCurrent(scene->window);
        for (auto _ : state)
        {
            scene->GameFrame();
            glFinish();
        }
    }

    void EditorFrameOfTheLargestLevel(benchmark::State& state)
    {
        editor_scene* scene = editor_scene::Get();
        if (!scene) return state.SkipWithError("no display: run under xvfb-run");
        const context_guard keep;
        glfwMakeContextCurrent(scene->window);
        for (auto _ : state)
        {
            scene->EditorFrame();
            glFinish();
        }
    }

    // A software frame takes a large part of a second: a few frames per repetition.
    BENCHMARK(GameFrameOfTheLargestLevel)->Unit(benchmark::kMillisecond)->Iterations(5);
    BENCHMARK(EditorFrameOfTheLargestLevel)->Unit(benchmark::kMillisecond)->Iterations(5);
}
