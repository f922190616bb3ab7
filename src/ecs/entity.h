#pragma once
#include "ecs/component_info.h"

namespace corvane::component
{
    // First column of every pool row: where the entity lives in the entity table.
    struct entity
    {
        static constexpr auto typedef_v = type::data{.guid = 0, .name = "Entity"};
        static constexpr auto link_v = link_kind::self;

        // Bit 31 marks a zombie (being deleted or moved out); in a record the low
        // 31 bits then link it into one of its pool's pending lists.
        struct Validation
        {
            static constexpr u32 zombie_bit = 0x80000000u;
            static constexpr u32 list_end = 0x7fffffffu;

            u32 Value;

            constexpr bool IsZombie() const noexcept { return (Value & zombie_bit) != 0; }
            constexpr u32 Next() const noexcept { return Value & list_end; }
        };

        u32 GlobalIndex;
        Validation validation;
    };
    static_assert(sizeof(entity) == 8);
}
