#pragma once
#include "ecs/fwd.h"
#include "serialization/archetype_section.h"

#include <span>

namespace corvane::serial
{
    // Global indices stored inside loaded prefabs name entities of the world that saved them.
    // Links among the loaded entities (children, parent, prefab of an instance, prefab of a
    // spawner) are turned into the indices those entities have now; a link to an entity the
    // file did not carry names no entity afterwards (dropped from sets, entity::invalid_index
    // otherwise). A loaded prefab has no instances yet.
    void RemapPrefabLinks(coordinator::instance& world, std::span<const loaded_entity> loaded);
}
