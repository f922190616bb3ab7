#pragma once
#include "ecs/system.h"

struct GLFWwindow;

// Gathers the frame's draw lists and draws them.
struct render_system : corvane::system::instance
{
    static constexpr auto typedef_v = corvane::system::type::update{.guid = 0x6be798b43fb34593, .name = "render_system"};

    using corvane::system::instance::instance;

    void OnSystemCreated();
    void OnUpdate();
    void OnPostUpdate();

    // The window system's window, made before this system.
    GLFWwindow* window = nullptr;

    // How far the editor camera moves per key step while the world is paused.
    f32 camera_speed = 1.0f;

    // The final pass applies gamma 2.2 while set, else 1.0; the settings menu switches it.
    bool gamma = true;
};
