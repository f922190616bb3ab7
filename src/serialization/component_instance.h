#pragma once
#include "ecs/fwd.h"
#include "ecs/pool_details.h"
#include "ecs/types.h"

#include <rttr/type>

#include <string_view>
#include <vector>

namespace corvane::serial
{
    // How files reach one component type: the key it is stored under and a reflection view of an
    // element in a pool column.
    struct persisted_type
    {
        u64 guid;
        rttr::type type;
        std::string_view name; // the registered name, which is the key in every file
        bool is_tag;
        rttr::instance (*At)(void* element);
    };

    // Every registered component type and the entity component; null for anything else.
    const persisted_type* FindPersistedType(u64 guid);
    const persisted_type* FindPersistedType(std::string_view name);

    // The component with `guid` at `row` of `pool`; an empty instance when the guid is not a
    // persisted type or not a column of the pool.
    rttr::instance GetComponentInstance(const vm::instance& pool, u64 guid, u32 row);

    struct component_instance
    {
        u64 guid;
        rttr::instance instance;
    };

    // One entry per column of the row, in column order; columns of unknown types get an empty
    // instance so that positions still match the columns.
    std::vector<component_instance> GetEntityComponents(const archetype::instance& archetype, vm::PoolDetails row);
}
