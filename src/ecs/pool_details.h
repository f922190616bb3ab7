#pragma once
#include "ecs/types.h"

namespace corvane::vm
{
    // Where an entity's row is: which of its archetype's two pools, and which row.
    struct PoolDetails
    {
        u32 PoolKey = 0xffffffff;
        u32 PoolIndex = 0xffffffff;

        constexpr bool operator==(const PoolDetails&) const noexcept = default;
    };
}
