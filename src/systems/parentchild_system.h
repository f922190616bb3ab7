#pragma once
#include "ecs/system.h"

// Keeps children at their offsets from their parents.
struct parentchild_system : corvane::system::instance
{
    static constexpr auto typedef_v = corvane::system::type::update{.guid = 0xa966b41464837479, .name = "parentchild_system"};

    using corvane::system::instance::instance;

    void OnUpdate() {}
};
