#pragma once
#include "ecs/fwd.h"
#include "ecs/types.h"

namespace corvane
{
    // Dynamic bounding-volume tree over the entities that carry a bounding box.
    class aabb_tree
    {
    public:
        explicit aabb_tree(coordinator::instance& world) noexcept : m_coordinator(world) {}

    private:
        coordinator::instance& m_coordinator;
        i32 m_root = -1;
        i32 m_free_list = -1;
        u32 m_node_count = 0;
    };
}
