#pragma once
#include "ecs/system.h"

// Hover and click handling of buttons and cards; carries out scene changes.
struct ui_system : corvane::system::instance
{
    static constexpr auto typedef_v = corvane::system::type::update{.guid = 0x6b209c726e5aaa03, .name = "UI System"};

    using corvane::system::instance::instance;

    void OnSystemCreated() {}
    void OnUpdate() {}
    void OnFrameEnd();
    void OnSceneLoadBegin() {}
};
