#pragma once
#include "ecs/system.h"

// Advances skeletal animations.
struct animator_system : corvane::system::instance
{
    static constexpr auto typedef_v = corvane::system::type::update{.guid = 0x6e9ff7852613a7d9, .name = "animator_system"};

    using corvane::system::instance::instance;

    void OnSystemCreated() {}
    void OnUpdate() {}
    void OnPause(const bool& pause) { paused = pause; }
};
