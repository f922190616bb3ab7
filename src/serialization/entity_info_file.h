#pragma once
#include "components/bookkeeping.h"
#include "ecs/entity_info.h"
#include "ecs/fwd.h"
#include "platform/json_limits.h"
#include "serialization/json_writer.h"

#include <rapidjson/document.h>

#include <array>
#include <string>

// The entity-info file: the whole entity table, one "Entity Info" record per table entry.
namespace corvane::serial
{
    // The table as a file stores it.
    using saved_table = std::array<entity::TempInfo, entity::max_entities>;

    // No list of the file is longer than the table, and no record holds more than a few values
    // (the writer gives each seven).
    constexpr platform::json_limits EntityInfoFileLimits()
    {
        return {.elements = entity::max_entities, .values = entity::max_entities * 16};
    }

    void WriteEntityInfo(pretty_writer& writer, const archetype::manager& archetypes);
    // True when the file now stands at `path`; a failed save leaves the old file.
    bool SaveEntityInfo(const archetype::manager& archetypes, const std::string& path);

    // Walks the section once, checking every record as it reads it into `table`. Empty when the
    // section has the shape the loader relies on; otherwise where it does not. Records past the
    // table are ignored. Records the file does not list (hand-written and older files list fewer
    // than the whole table) are free records, linked in ascending order as a new table's are.
    std::string ReadEntityInfo(const rapidjson::Value& section, saved_table& table);
}
