#pragma once
#include "ecs/system.h"

// Emits, moves and retires particles.
struct particle_system : corvane::system::instance
{
    static constexpr auto typedef_v = corvane::system::type::update{.guid = 0x71d3c201dd0a0963, .name = "Particle System"};

    using corvane::system::instance::instance;

    void OnSystemCreated() {}
    void OnUpdate() { if (paused) return; }
    void OnSceneLoadBegin() {}
    void OnSceneLoadEnd() {}
    void OnPause(const bool& pause) { paused = pause; }
};
