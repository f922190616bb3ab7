#pragma once
#include "ecs/archetype.h"
#include "ecs/entity_table.h"

namespace corvane::prefab
{
    // Whether a link may lead to an entity that is being deleted. Repairs (taking an index
    // out of a set) still want it: its row is intact and its set must not keep an index
    // that a new entity could be given before the deletion is flushed.
    enum class zombies : u8 { skip, follow };

    // The global indices in the relation components are stored as they were when the link
    // was made, and files restore them unchecked: the entity may be gone, its record reused,
    // or the index out of the table. A link is followed only to a live record.
    inline entity::info* FollowLink(entity::table& entities, u32 global_index, zombies policy = zombies::skip) noexcept
    {
        if (global_index >= entity::max_entities) return nullptr;
        entity::info& record = entities[global_index];
        if (!record.archetype) return nullptr;
        if (policy == zombies::skip && record.Validation.IsZombie()) return nullptr;
        return &record;
    }

    // T of the linked entity, or null when the link is stale or its archetype lacks T.
    template <typename T>
    T* FollowLinkTo(entity::table& entities, u32 global_index, zombies policy = zombies::skip) noexcept
    {
        entity::info* record = FollowLink(entities, global_index, policy);
        return record ? record->archetype->FindComponent<T>(record->PoolDetails) : nullptr;
    }
}
