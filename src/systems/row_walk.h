#pragma once
#include "ecs/archetype.h"
#include "ecs/coordinator.h"
#include "ecs/entity.h"

namespace corvane::systems
{
    // Calls `visit(pool, row)` for every live row of every archetype the query finds, with the
    // archetype locked so rows cannot move under the walk. What `visit` deletes or moves is
    // carried out when the last walk of that archetype ends, so walks may nest.
    template <typename F>
    void ForEachRow(coordinator::instance& world, const query::instance& query, F&& visit)
    {
        for (archetype::instance* found : world.Search(query))
        {
            found->Lock();
            for (u32 key = 0; key < archetype::pool_count; ++key)
            {
                vm::instance& pool = found->Pool(key);
                for (u32 row = 0; row < pool.RowCount(); ++row)
                {
                    if (pool.EntityAt(row).validation.IsZombie()) continue;
                    visit(pool, row);
                }
            }
            found->Unlock();
        }
    }
}
