#pragma once
#include "ecs/system.h"

struct GLFWwindow;

// Owns the window and its graphics context and polls input.
struct window_system : corvane::system::instance
{
    static constexpr auto typedef_v = corvane::system::type::update{.guid = 0x2a989ef1891694b1, .name = "window_system"};

    using corvane::system::instance::instance;

    void OnSystemCreated() {}
    void OnUpdate() {}
    void OnTerminate() {}

    GLFWwindow* window = nullptr;
};
