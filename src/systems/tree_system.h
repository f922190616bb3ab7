#pragma once
#include "ecs/fwd.h"
#include "ecs/system.h"

#include <span>

namespace corvane { class aabb_tree; }

// Builds the bounding-volume tree when a scene loads: empty when the load begins, one leaf
// per entity with a transform and a bounding box when it ends.
struct tree_system : corvane::system::instance
{
    static constexpr auto typedef_v = corvane::system::type::update{.guid = 0xe181d345740e9a55, .name = "tree_system"};

    using corvane::system::instance::instance;

    void OnSceneLoadBegin();
    void OnSceneLoadEnd();

    // Rows in archetype order, pool 0 before pool 1; each archetype is locked while walked.
    static void AddLeaves(std::span<corvane::archetype::instance* const> archetypes, corvane::aabb_tree& tree);
};
