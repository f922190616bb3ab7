#pragma once
#include "components/bookkeeping.h"
#include "ecs/entity_info.h"
#include "ecs/fwd.h"
#include "serialization/json_writer.h"

#include <rapidjson/document.h>

#include <array>
#include <memory>
#include <string>

// The entity-info file: the whole entity table, one "Entity Info" record per table entry.
namespace corvane::serial
{
    // The table as a file stores it; records the file does not give keep TempInfo's defaults.
    using saved_table = std::array<entity::TempInfo, entity::max_entities>;

    void WriteEntityInfo(pretty_writer& writer, const archetype::manager& archetypes);
    // True when the file now stands at `path`; a failed save leaves the old file.
    bool SaveEntityInfo(const archetype::manager& archetypes, const std::string& path);

    // Empty when the section has the shape the loader relies on; otherwise where it does not.
    std::string CheckEntityInfoSection(const rapidjson::Value& section);
    // The section must have passed CheckEntityInfoSection. Records past the table are ignored.
    std::unique_ptr<saved_table> ReadEntityInfo(const rapidjson::Value& section);
}
