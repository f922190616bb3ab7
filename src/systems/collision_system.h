#pragma once
#include "ecs/system.h"

// Resolves overlapping bodies and tells scripts about contacts.
struct collision_system : corvane::system::instance
{
    static constexpr auto typedef_v = corvane::system::type::update{.guid = 0x53ad2a78a95ec4c5, .name = "collision_system"};

    using corvane::system::instance::instance;

    void OnSystemCreated() {}
    void OnUpdate() { if (paused) return; }
    void OnSceneLoadBegin() {}
    void OnSceneLoadEnd() {}
    void OnPause(const bool& pause) { paused = pause; }
};
