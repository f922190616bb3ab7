#pragma once
#include "ecs/system.h"

struct parent;
struct transform;
struct rotation;
struct scale;

// Keeps children at their parent's position, rotation and scale, shifted by their offsets.
struct parentchild_system : corvane::system::instance
{
    static constexpr auto typedef_v = corvane::system::type::update{.guid = 0xa966b41464837479, .name = "parentchild_system"};

    using corvane::system::instance::instance;

    void OnUpdate();
    void UpdateChildren(const parent& links, const transform& position, const rotation& angles, const scale& size);
};
