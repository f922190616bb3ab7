#include "renderer/render_system.h"

#include "ecs/coordinator.h"
#include "platform/quit_request.h"
#include "platform/window_system.h"
#include "renderer/debug_system.h"
#include "renderer/renderer.h"

#include <GL/glew.h>
#include <GLFW/glfw3.h>
#include <glm/gtc/matrix_transform.hpp>
#include <spdlog/spdlog.h>

#include <cstdlib>
#include <exception>

namespace
{
    constexpr u64 right_mouse_button = 1;
    constexpr u64 key_w = 87;
    constexpr u64 key_s = 83;
    constexpr u64 key_a = 65;
    constexpr u64 key_d = 68;

    // A shader that does not build, or a uniform a pass cannot find, leaves nothing sensible to
    // draw: say why and end with a failure code rather than run on with a broken picture.
    [[noreturn]] void EndOnRenderError(const char* when, const std::exception& error)
    {
        spdlog::critical("The renderer failed {}: {}", when, error.what());
        spdlog::default_logger()->flush();
        std::exit(1);
    }
}

render_system::render_system(corvane::coordinator::instance& world) : corvane::system::instance(world)
{
    ui_camera.view = glm::lookAtRH(ui_camera.eye, ui_camera.target, glm::vec3(0.0f, 1.0f, 0.0f));
    ui_camera.projection = glm::orthoRH_NO(-960.0f, 960.0f, -540.0f, 540.0f, 1.0f, 200.0f);
}

void render_system::OnSystemCreated()
{
    using input = corvane::input::manager;
    coordinator.event_manager.Subscribe<input::KeyPressed>(*this);
    coordinator.event_manager.Subscribe<input::KeyClicked>(*this);
    coordinator.event_manager.Subscribe<input::MousePressed>(*this);
    coordinator.event_manager.Subscribe<input::MouseClicked>(*this);

    window_system* windows = coordinator.GetSystem<window_system>();
    if (windows && windows->window)
    {
        bool drawing_ready = false;
        try
        {
            corvane::renderer& drawing = corvane::renderer::GetInstance();
            // The renderer outlives the window; its GL objects must go while the context is there.
            windows->context_closing.push_back([&drawing] { drawing.Release(); });
            // Asked to quit while the renderer loaded: no frame is drawn, so no target is made.
            if (!corvane::platform::QuitRequested())
            {
                drawing.SetUpFramebuffers(static_cast<u32>(windows->config.Width), static_cast<u32>(windows->config.Height));
                windows->framebuffer_resizer = [&drawing](u32 width, u32 height) { drawing.ResizeFramebuffers(width, height); };
                drawing_ready = true;
            }
        }
        catch (const std::exception& error)
        {
            EndOnRenderError("to start", error);
        }
        if (drawing_ready) window = windows->window;
    }
    queries = corvane::render::BuildGatherQueries(coordinator.component_manager);
}

void render_system::Gather(corvane::render::frame_lists& frame) const
{
    corvane::render::GatherFrame(coordinator, queries, editor_camera, coordinator.GetSystem<debug_system>(), frame);
}

void render_system::OnUpdate()
{
    // Without a window there is no context to draw with; after a quit signal this frame is the
    // last, and nobody would see it.
    if (!window || corvane::platform::QuitSignalled()) return;
    corvane::render::frame_lists frame;
    Gather(frame);
    try
    {
        corvane::renderer::GetInstance().DrawFrame(frame, {ui_camera.view, ui_camera.projection}, gamma);
    }
    catch (const std::exception& error)
    {
        EndOnRenderError("to draw a frame", error);
    }
}

void render_system::OnPostUpdate()
{
    if (window && !corvane::platform::QuitSignalled()) glfwSwapBuffers(window);
}

void render_system::OnEvent(const u64& code, const bool& flag)
{
    if (!coordinator.paused) return;
    free_camera& camera = editor_camera;

    if (code == right_mouse_button && !flag)
    {
        const auto* mouse = coordinator.input_manager.mouse;
        camera.RotateByDrag(mouse ? mouse->current_cursor - mouse->previous_cursor : glm::vec2(0.0f));
    }

    // One step per frame while a key is down: each down key raises exactly one of the two
    // keyboard events a frame, whichever its flag.
    const bool flying = coordinator.IsMouseDown(static_cast<i32>(right_mouse_button));
    glm::vec3 move{0.0f};
    if (flying && code == key_w)
        move = camera.front * camera_speed;
    else if (flying && code == key_s)
        move = -camera.front * camera_speed;
    else if (flying && code == key_a)
        move = -camera.right * camera_speed;
    else if (flying && code == key_d)
        move = camera.right * camera_speed;
    else
        return;
    camera.eye += move;
    camera.target += move;
    camera.view = glm::lookAtRH(camera.eye, camera.target, camera.up);
}
