/*
 * Keeps the entity table in step with the rows of the archetype pools, which are taken as the
 * truth about what is live. RebuildEntityTable derives the whole table from the rows,
 * CompareSavedTable tests a saved table against them, and AdoptSavedTable then copies over only
 * the free records. Adopting therefore needs the live records to name their archetypes already, as
 * they do after a rebuild.
 */
#include "serialization/entity_table_check.h"

#include "ecs/archetype_manager.h"

#include <fmt/format.h>

#include <bitset>

namespace corvane::serial
{
    namespace
    {
        template <typename F>
        void ForEachRow(const archetype::manager& archetypes, F&& fn)
        {
            for (const auto& archetype : archetypes.Archetypes())
                for (u32 key = 0; key < archetype::pool_count; ++key)
                {
                    const vm::instance& pool = archetype->Pool(key);
                    for (u32 row = 0; row < pool.RowCount(); ++row)
                        fn(*archetype, vm::PoolDetails{key, row}, pool.EntityAt(row).GlobalIndex);
                }
        }
    }

    void RebuildEntityTable(archetype::manager& archetypes)
    {
        entity::table& entities = archetypes.Entities();
        // Collected from the rows in this pass, because a record's archetype pointer may still be
        // set from before and cannot tell whether the entity is live now.
        std::bitset<entity::max_entities> live;
        ForEachRow(archetypes, [&](archetype::instance& archetype, vm::PoolDetails row, u32 g) {
            entity::info& record = entities[g];
            record.archetype = &archetype;
            record.PoolDetails = row;
            record.Validation.Value = 0;
            live.set(g);
        });

        // Threaded back to front so each free record links to the next higher one.
        u32 head = entity::invalid_index;
        // The test comes before the decrement, so the body sees the highest index down to 0 and
        // the unsigned counter never wraps inside it. With a limit of 4 and rows for 0 and 2,
        // record 3 gets invalid_index, record 1 gets 3, and the head ends as 1.
        for (u32 g = entity::max_entities; g-- > 0;)
        {
            if (live.test(g)) continue;
            entity::info& record = entities[g];
            record.archetype = nullptr;
            record.Validation.Value = 0;
            // Records at or above the limit are cleared like the other free ones but stay off the
            // list.
            if (g >= entity::max_live_entities) continue;
            record.PoolDetails.PoolIndex = head;
            head = g;
        }
        entities.EntityHead = head;
    }

    std::string CompareSavedTable(const archetype::manager& archetypes, const saved_table& saved, u32 head)
    {
        std::string fault;
        u32 live = 0;
        ForEachRow(archetypes, [&](const archetype::instance& archetype, vm::PoolDetails row, u32 g) {
            ++live;
            // ForEachRow cannot be stopped early, so the remaining rows pass through here and the
            // first fault is kept.
            if (!fault.empty()) return;
            const entity::TempInfo& record = saved[g];
            if (record.ArchetypeGuid != archetype.Guid() || record.PoolDetails != row || record.Validation.Value != 0)
                fault = fmt::format("record {} does not name the row of \"{}\" that holds it", g, archetype.Name());
        });
        if (!fault.empty()) return fault;

        // The rows have each matched their record by now, so a surplus here means records in use
        // that no row backs: 6 such records for 5 rows is a fault.
        u32 in_use = 0;
        for (const entity::TempInfo& record : saved)
            if (record.ArchetypeGuid != 0) ++in_use;
        if (in_use != live) return fmt::format("{} records are in use for {} entities", in_use, live);

        std::bitset<entity::max_entities> visited;
        u32 free = 0;
        for (u32 g = head; g != entity::invalid_index; g = saved[g].PoolDetails.PoolIndex)
        {
            // Must come first: `g` is a saved link or the given head, and the tests below index
            // with it.
            if (g >= entity::max_live_entities) return fmt::format("the free list reaches record {}", g);
            // Also what ends the loop on a circular list: 4 to 7 to 4 stops at the second 4.
            if (visited.test(g)) return fmt::format("the free list holds record {} twice", g);
            if (saved[g].ArchetypeGuid != 0 || saved[g].Validation.Value != 0)
                return fmt::format("the free list holds record {}, which is in use", g);
            visited.set(g);
            ++free;
        }
        // The records counted are distinct, free and below the limit, so a matching count proves
        // that no free one was left out.
        if (free != entity::max_live_entities - live)
            return fmt::format("the free list holds {} records, not the {} unused ones", free, entity::max_live_entities - live);
        return {};
    }

    void AdoptSavedTable(archetype::manager& archetypes, const saved_table& saved, u32 head)
    {
        entity::table& entities = archetypes.Entities();
        for (u32 g = 0; g < entity::max_entities; ++g)
        {
            entity::info& record = entities[g];
            // The live records already name their rows; the free ones take their saved links.
            if (record.archetype) continue;
            record.PoolDetails = saved[g].PoolDetails;
            record.Validation = saved[g].Validation;
        }
        entities.EntityHead = head;
    }
}
