#pragma once
#include "ecs/system.h"

// Draws collider outlines and debug lines.
struct debug_system : corvane::system::instance
{
    static constexpr auto typedef_v = corvane::system::type::update{.guid = 0x89aaa65b2cf27a28, .name = "debug_system"};

    using corvane::system::instance::instance;

    void OnSystemCreated() {}
    void OnUpdate() {}
    void OnFrameEnd() {}
};
