#pragma once
#include "ecs/fwd.h"
#include "ecs/pool_details.h"
#include "ecs/types.h"
#include "platform/json_limits.h"
#include "serialization/json_writer.h"

#include <rapidjson/document.h>

#include <optional>
#include <span>
#include <string>
#include <string_view>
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

    // What a scene or prefab file the world could hold may contain. No array or object is longer
    // than an archetype entry holding every entity (its "Guid" element and one object per
    // entity), or than the section listing every archetype the pools may map (each maps at least
    // one region). A world full of entities saves about 250,000 values (11 MB); a document of the
    // values allowed takes 64 MiB, as much as the largest text. The checks after the parse say
    // more exactly what does not fit; these stop a parse that would keep millions of elements
    // before any check could.
    platform::json_limits ArchetypeFileLimits();

    // One archetype entry with the given rows (pool and row of each).
    void WriteArchetypeEntry(pretty_writer& writer, const archetype::instance& archetype,
                             std::span<const vm::PoolDetails> rows, section_kind kind);

    // The members of one entity object: every column under its registered name.
    void WriteEntity(pretty_writer& writer, const archetype::instance& archetype, vm::PoolDetails row, section_kind kind);

    // A section as one walk over it found it: everything the loader reads, already checked, with
    // pointers into the parsed document (which must outlive it).
    struct archetype_section
    {
        struct entity_object
        {
            const rapidjson::Value* members;
            std::optional<u32> saved_index; // "Entity" "Global Index", when the object gives one
        };
        struct archetype_entry
        {
            std::string_view key;
            const rapidjson::Value* guids;
            std::vector<entity_object> entities;
        };

        std::optional<u32> saved_head; // scene files: the free-list head they were saved with
        std::vector<archetype_entry> archetypes;
        u32 entity_count = 0;
    };

    // Walks a section once, checking as it goes every rule the loader relies on. Empty when the
    // section has that shape (then `out` holds it); otherwise where it does not.
    std::string ReadArchetypeSection(const rapidjson::Value& section, section_kind kind, archetype_section& out);

    // Why the section's archetypes would take the world's pools past their share of memory
    // mappings (vm::PoolMappingBudget), the world's own archetypes counted empty when `emptied`;
    // empty when they would not.
    std::string CheckMappingBudget(const coordinator::instance& world, const archetype_section& section, bool emptied);

    struct loaded_entity
    {
        u32 saved_index;  // the index the file gave it; entity::invalid_index when it gave none
        u32 global_index; // where it lives now
    };

    // Appends the section's entities to the world. On scene loads the records of the new rows are
    // written but the free list is left to the caller; entities whose index is missing, out of
    // range or already taken are skipped (logged). On prefab loads every entity takes a free record.
    std::vector<loaded_entity> LoadArchetypeSection(coordinator::instance& world, const archetype_section& section, section_kind kind);
}
