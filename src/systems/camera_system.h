#pragma once
#include "ecs/system.h"

// Orbits camera components around their targets.
struct camera_system : corvane::system::instance
{
    static constexpr auto typedef_v = corvane::system::type::update{.guid = 0x819be54590f2e170, .name = "camera_system"};

    using corvane::system::instance::instance;

    void OnSystemCreated() {}
    void OnUpdate() {}
};
