/*
 * Empties the coordinator's tree when a scene load begins and refills it when the load ends. The
 * tree supplies the query itself, and without one it stays empty.
 */
#include "systems/tree_system.h"

#include "components/collision.h"
#include "components/spatial.h"
#include "ecs/coordinator.h"

void tree_system::OnSceneLoadBegin()
{
    coordinator.tree.Reset();
}

void tree_system::OnSceneLoadEnd()
{
    const auto query = coordinator.tree.LeafQuery();
    if (!query) return;
    AddLeaves(coordinator.Search(*query), coordinator.tree);
}

void tree_system::AddLeaves(std::span<corvane::archetype::instance* const> archetypes, corvane::aabb_tree& tree)
{
    for (corvane::archetype::instance* archetype : archetypes)
    {
        archetype->Lock();
        for (u32 key = 0; key < corvane::archetype::pool_count; ++key)
        {
            const corvane::vm::instance& pool = archetype->Pool(key);
            const auto* boxes = pool.Column<boundingbox>();
            const auto* places = pool.Column<transform>();
            // Both columns are read at the same row below, so a pool missing either adds no
            // leaves.
            if (!boxes || !places) continue;
            for (u32 row = 0; row < pool.RowCount(); ++row)
                tree.AddLeaf(pool.EntityAt(row), boxes[row], places[row]);
        }
        archetype->Unlock();
    }
}
