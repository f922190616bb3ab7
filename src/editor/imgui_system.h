#pragma once
#include "ecs/system.h"

// The in-process level editor.
struct imgui_system : corvane::system::instance
{
    static constexpr auto typedef_v = corvane::system::type::update{.guid = 0x4757944a35aed743, .name = "imgui_system"};

    using corvane::system::instance::instance;

    void OnSystemCreated() {}
    void OnFrameStart() {}
    void OnUpdate() {}
    void OnTerminate() {}
    void OnSceneLoadBegin() {}
};
