#pragma once
#include "ecs/fwd.h"
#include "ecs/pool_details.h"
#include "ecs/types.h"
#include "serialization/json_writer.h"

#include <rapidjson/document.h>

#include <optional>
#include <span>
#include <string>
#include <vector>

// The layout scene and prefab files share: an array of archetype entries, each an array of the
// archetype's component guids followed by one object per entity.
namespace corvane::serial
{
    enum class section_kind
    {
        scene,  // entities keep the global indices the file gives them
        prefab, // entities take free records; the file's indices only tie its entities together
    };

    // One archetype entry with the given rows (pool and row of each).
    void WriteArchetypeEntry(pretty_writer& writer, const archetype::instance& archetype,
                             std::span<const vm::PoolDetails> rows, section_kind kind);

    // The members of one entity object: every column under its registered name.
    void WriteEntity(pretty_writer& writer, const archetype::instance& archetype, vm::PoolDetails row, section_kind kind);

    // Empty when the section has the shape the loader relies on; otherwise where it does not.
    std::string CheckArchetypeSection(const rapidjson::Value& section, section_kind kind);

    // Entity objects the section holds in archetype entries that name their components.
    u32 CountEntityObjects(const rapidjson::Value& section);

    struct loaded_entity
    {
        u32 saved_index;  // the index the file gave it; entity::invalid_index when it gave none
        u32 global_index; // where it lives now
    };

    struct archetype_section_result
    {
        std::vector<loaded_entity> entities;
        std::optional<u32> saved_head; // scene files: the free-list head they were saved with
    };

    // Appends the section's entities to the world. The section must have passed
    // CheckArchetypeSection. On scene loads the records of the new rows are written but the free
    // list is left to the caller; entities whose index is out of range or already taken are
    // skipped. On prefab loads every entity takes a free record.
    archetype_section_result LoadArchetypeSection(coordinator::instance& world, const rapidjson::Value& section, section_kind kind);
}
