#pragma once
#include "ecs/fwd.h"
#include "ecs/types.h"

struct boundingbox;
struct transform;

namespace corvane
{
    // Dynamic bounding-volume tree over the entities that carry a bounding box.
    class aabb_tree
    {
    public:
        explicit aabb_tree(coordinator::instance& world) noexcept : m_coordinator(world) {}

        // Re-inserts the entity's leaf when its box has left the leaf's enlarged box; true
        // when the leaf moved. The tree holds no leaves until collision is built.
        bool UpdateProxy(const boundingbox&, const transform&, u32 /*global_index*/) { return false; }

    private:
        coordinator::instance& m_coordinator;
        i32 m_root = -1;
        i32 m_free_list = -1;
        u32 m_node_count = 0;
    };
}
