#pragma once
#include "ecs/entity.h"
#include "ecs/fwd.h"
#include "ecs/pool_details.h"

namespace corvane::entity
{
    // Size of the entity table. The last record is never linked into the free list, so one
    // fewer entity than this can be alive at once.
    constexpr u32 max_entities = 5000;
    constexpr u32 max_live_entities = max_entities - 1;
    constexpr u32 invalid_index = 0xffffffff;

    // One entity: where its row is. While the record is free, PoolDetails.PoolIndex links
    // it to the next free record; while the entity is being deleted, Validation carries the
    // zombie bit and links it into its pool's delete list.
    struct info
    {
        archetype::instance* archetype = nullptr;
        vm::PoolDetails PoolDetails{};
        component::entity::Validation Validation{0};
    };
}
