#pragma once
#include "ecs/archetype.h"
#include "ecs/archetype_manager.h"

#include <optional>

namespace corvane::systems
{
    // Where a live entity's components are, found by its global index. Indices that handlers
    // receive from events and read from components (children, partners) come from files and
    // scripts, so they are checked against the table before use.
    struct entity_row
    {
        archetype::instance* archetype = nullptr;
        vm::PoolDetails details{};

        // The entity's T, or null when its archetype has none.
        template <typename T>
        T* Find() const noexcept { return archetype->FindComponent<T>(details); }

        // Whether it has a column of T: how tags are read.
        template <typename T>
        bool Has() const noexcept { return archetype->Pool(details.PoolKey).FindColumn(T::typedef_v.guid) >= 0; }
    };

    // None for an index past the table or a record that holds no entity.
    inline std::optional<entity_row> FindEntity(const archetype::manager& archetypes, u32 global_index) noexcept
    {
        if (global_index >= entity::max_entities) return std::nullopt;
        const entity::info& record = archetypes.Entities()[global_index];
        if (!record.archetype) return std::nullopt;
        return entity_row{record.archetype, record.PoolDetails};
    }
}
