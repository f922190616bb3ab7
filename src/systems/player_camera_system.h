#pragma once
#include "ecs/system.h"

// Follows the active player with its camera.
struct player_camera_system : corvane::system::instance
{
    static constexpr auto typedef_v = corvane::system::type::update{.guid = 0x9ee64c57f2c2fdaf, .name = "player_camera_system"};

    using corvane::system::instance::instance;

    void OnSystemCreated() {}
    void OnUpdate() { if (paused) return; }
    void OnPause(const bool& pause) { paused = pause; }
};
