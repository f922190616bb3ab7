#pragma once
#include "ecs/entity.h"
#include "ecs/pool_details.h"
#include "ecs/types.h"

// Records through which scene and entity-info files carry the world's bookkeeping. They
// exist only to be read and written through reflection.

namespace corvane::component
{
    // Lets a component guid be written and read as a bare number: its one property has an
    // empty name, which the files never store.
    struct temp_guid
    {
        u64 Value = 0;
    };
}

namespace corvane::archetype
{
    struct TempMgr
    {
        u32 EntityHead = 0; // head of the entity table's free list
    };
}

namespace corvane::entity
{
    // One record of the entity table as files store it.
    struct TempInfo
    {
        u64 ArchetypeGuid = 0; // 0: no archetype
        corvane::vm::PoolDetails PoolDetails;
        corvane::component::entity::Validation Validation{};
    };
}
