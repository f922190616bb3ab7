#pragma once
#include "ecs/system.h"
#include "renderer/frame_gather.h"
#include "renderer/free_camera.h"

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

struct GLFWwindow;

// Gathers the frame's draw lists from the world, runs the renderer's passes and swaps the
// window's buffers. While the world is paused the frame is seen through its own editor camera,
// flown with the right mouse button held: drag to turn, W, S, A, D to move.
struct render_system : corvane::system::instance
{
    static constexpr auto typedef_v = corvane::system::type::update{.guid = 0x6be798b43fb34593, .name = "render_system"};

    // The interface's fixed camera: pixels of a 1920 x 1080 screen, origin at its centre.
    struct interface_camera
    {
        glm::mat4 view;
        glm::mat4 projection;
        glm::vec3 target{0.0f, 0.0f, 0.0f};
        glm::vec3 eye{0.0f, 0.0f, 10.0f};
    };

    explicit render_system(corvane::coordinator::instance& world);

    void OnSystemCreated();
    void OnUpdate();
    void OnPostUpdate();
    // The four keyboard and mouse input events: the editor camera's controls.
    void OnEvent(const u64& code, const bool& flag);

    // The frame's lists as the world holds them now; the update draws them.
    void Gather(corvane::render::frame_lists& frame) const;

    // The window system's window, made before this system.
    GLFWwindow* window = nullptr;
    interface_camera ui_camera;
    free_camera editor_camera;
    corvane::render::gather_queries queries;
    // How far the editor camera moves per key step while the world is paused.
    f32 camera_speed = 1.0f;

    // The final pass applies gamma 2.2 while set, else 1.0; the settings menu switches it.
    bool gamma = true;
};
