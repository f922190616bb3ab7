#pragma once
#include "ecs/fwd.h"
#include "ecs/types.h"

#include <string>

namespace corvane::serial
{
    // Every prefab of the world with its children. False when the file could not be written;
    // the old file then stays.
    bool SavePrefabs(const coordinator::instance& world, const std::string& path);
    // One prefab entity, the row of the archetype's first pool, with its children.
    bool SavePrefab(const coordinator::instance& world, const std::string& path, const archetype::instance& archetype, u32 row);

    // Adds the file's prefabs to the world as new entities, links among them remapped. False,
    // with nothing added, when the file does not load or the entity table cannot take it whole.
    bool LoadPrefabs(coordinator::instance& world, const std::string& path);
}
