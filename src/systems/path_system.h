#pragma once
#include "ecs/system.h"

// Moves path followers along their splines.
struct path_system : corvane::system::instance
{
    static constexpr auto typedef_v = corvane::system::type::update{.guid = 0x7c519fc53a5a8f9c, .name = "path_system"};

    using corvane::system::instance::instance;

    void OnSystemCreated() {}
    void OnUpdate() {}
    void OnPause(const bool& pause) { paused = pause; }
};
