#pragma once
#include "ecs/fwd.h"
#include "serialization/entity_info_file.h"

#include <string>

// A scene's rows and its entity table come from two files; these keep them from disagreeing,
// since a table that does not match the rows would hand out live indices a second time.
namespace corvane::serial
{
    // Every row's record names the row; every other record below entity::max_live_entities is
    // free and threaded in ascending order; the head is the lowest free record.
    void RebuildEntityTable(archetype::manager& archetypes);

    // Empty when `saved` with free-list head `head` describes exactly the world's rows and a free
    // list over every other linkable record; otherwise the first disagreement found.
    std::string CompareSavedTable(const archetype::manager& archetypes, const saved_table& saved, u32 head);

    // Takes the saved records and head as they stand; only after CompareSavedTable agreed.
    void AdoptSavedTable(archetype::manager& archetypes, const saved_table& saved, u32 head);
}
