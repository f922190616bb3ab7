#pragma once
#include "ecs/system.h"

// Runs dialogue texts and the transition wipes.
struct dialogue_system : corvane::system::instance
{
    static constexpr auto typedef_v = corvane::system::type::update{.guid = 0xfc24bbf189aac7f0, .name = "path_system"};

    using corvane::system::instance::instance;

    void OnSystemCreated() {}
    void OnUpdate() {}
    void OnSceneLoadEnd() {}
    void OnSceneChangeRequest() {}
    void OnPause(const bool&) {}
};
