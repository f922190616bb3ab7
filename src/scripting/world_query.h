#pragma once
#include "ecs/coordinator.h"
#include "ecs/query.h"
#include "ecs/types.h"

#include <initializer_list>
#include <optional>

namespace corvane::mono
{
    // A query over component guids in the world's registry; nothing when a type of `all_of`
    // is not registered (no entity can have it). Prefabs are always left out.
    std::optional<query::instance> BuildQuery(const coordinator::instance& world, std::initializer_list<u64> all_of);

    // Calls fn(global index, archetype, pool key, row) for every live row of the archetypes
    // the query matches, in search order: archetypes by creation, pool 0 then pool 1, rows in
    // order. A walk that only reads; fn returns true to stop it.
    template <typename F>
    void ForEachRow(const coordinator::instance& world, const query::instance& query, F&& fn)
    {
        for (archetype::instance* archetype : world.Search(query))
        {
            for (u32 key = 0; key < archetype::pool_count; ++key)
            {
                const vm::instance& pool = archetype->Pool(key);
                for (u32 row = 0; row < pool.RowCount(); ++row)
                {
                    const component::entity& entity = pool.EntityAt(row);
                    if (entity.validation.IsZombie()) continue;
                    if (fn(entity.GlobalIndex, *archetype, key, row)) return;
                }
            }
        }
    }
}
