#pragma once
#include "ecs/types.h"

// The component types the storage itself works with, known by guid alone: the world-level
// operations (blank prefabs, instancing, ray loops) and the deletion events are defined over
// them. The component types check at compile time that these are their own guids.
namespace corvane::archetype
{
    constexpr u64 prefab_guid = 0x8b8da2bc2e945485;
    constexpr u64 name_guid = 0xe3d10bd6bb920bba;
    constexpr u64 transform_guid = 0xec09cf0448c621a5;
    constexpr u64 boundingbox_guid = 0x323423b3e185542b;
}

namespace corvane::vm
{
    constexpr u64 parent_guid = 0xb5e76e0205659bf0;
    constexpr u64 child_guid = 0x117bd09782bce9af;
    constexpr u64 reference_prefab_guid = 0xd28e865df4fbb4a2;
    // Scripts are kept per entity outside the pools; their owner hears when such an entity goes.
    constexpr u64 entityscript_guid = 0xc72972f279228f86;
}
