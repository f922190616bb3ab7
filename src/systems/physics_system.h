#pragma once
#include "ecs/system.h"

// Integrates rigid bodies under forces and gravity.
struct physics_system : corvane::system::instance
{
    static constexpr auto typedef_v = corvane::system::type::update{.guid = 0x2e2c3a93be3a747f, .name = "physics_system"};

    using corvane::system::instance::instance;

    void OnSystemCreated() {}
    void OnUpdate() { if (paused) return; }
    void OnPause(const bool& pause) { paused = pause; }
};
