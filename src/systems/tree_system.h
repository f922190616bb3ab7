#pragma once
#include "ecs/system.h"

// Builds the bounding-volume tree when a scene loads.
struct tree_system : corvane::system::instance
{
    static constexpr auto typedef_v = corvane::system::type::update{.guid = 0xe181d345740e9a55, .name = "tree_system"};

    using corvane::system::instance::instance;

    void OnSceneLoadBegin() {}
    void OnSceneLoadEnd() {}
};
