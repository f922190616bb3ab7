#pragma once
#include "ecs/fwd.h"
#include "ecs/types.h"
#include "scripting/script_world.h"

namespace corvane::mono
{
    // Indices and addresses that scripts hand back are never trusted: an index out of the
    // table, a free record, an entity being deleted or a missing component all give null,
    // and an address counts only while it is the component of a live entity's row.

    // The component with `guid` of the live entity at `global_index`, or null.
    void* FindComponent(const coordinator::instance& world, u32 global_index, u64 guid) noexcept;

    // `address` itself when it is the start of a live entity's component with `guid`, else null.
    void* CheckComponentAddress(const coordinator::instance& world, const void* address, u64 guid) noexcept;

    // True when the record at `global_index` holds a live entity.
    bool IsLiveEntity(const coordinator::instance& world, u32 global_index) noexcept;

    template <typename T>
    T* ComponentOf(u32 global_index) noexcept
    {
        const coordinator::instance* world = ScriptWorld();
        return world ? static_cast<T*>(FindComponent(*world, global_index, T::typedef_v.guid)) : nullptr;
    }

    template <typename T>
    T* ComponentAt(const void* address) noexcept
    {
        const coordinator::instance* world = ScriptWorld();
        return world && address ? static_cast<T*>(CheckComponentAddress(*world, address, T::typedef_v.guid)) : nullptr;
    }
}
