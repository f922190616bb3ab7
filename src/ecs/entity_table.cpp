/*
 * Hands out and takes back entity records through a linked free list. The constructor links
 * nothing, so ThreadFreeList or a restored table must come before the first TakeRecord.
 */
#include "ecs/entity_table.h"

#include <spdlog/spdlog.h>

namespace corvane::entity
{
    table::table() : m_records(std::make_unique<std::array<info, max_entities>>()) {}

    void table::ThreadFreeList() noexcept
    {
        auto& records = *m_records;
        for (u32 i = 0; i < max_live_entities; ++i)
            records[i].PoolDetails.PoolIndex = i + 1;
        records[max_live_entities - 1].PoolDetails.PoolIndex = invalid_index;
        EntityHead = 0;
    }

    u32 table::TakeRecord() noexcept
    {
        if (!HasFreeRecord())
        {
            spdlog::error("No entity created: all {} entity records are in use", max_live_entities);
            return invalid_index;
        }
        const u32 index = EntityHead;
        // Taking the last record makes the head invalid_index, which HasFreeRecord reads as empty.
        EntityHead = (*m_records)[index].PoolDetails.PoolIndex;
        return index;
    }

    void table::FreeRecord(u32 index) noexcept
    {
        info& record = (*m_records)[index];
        record.archetype = nullptr;
        record.Validation.Value = 0;
        // With head 12, freeing 7 links 7 to 12 and makes 7 the next one taken. Freeing it twice
        // in a row would link it to itself.
        record.PoolDetails.PoolIndex = EntityHead;
        EntityHead = index;
    }
}
