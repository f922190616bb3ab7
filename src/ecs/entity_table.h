#pragma once
#include "ecs/entity_info.h"

#include <memory>
#include <array>

namespace corvane::entity
{
    // The fixed table of entity records with its free list threaded through the records'
    // PoolIndex. Scene loading restores records and head as saved, so both stay reachable.
    class table
    {
    public:
        table();

        // Links records 0 .. max_live_entities - 1 in order and makes 0 the head.
        void ThreadFreeList() noexcept;

        // Index of a record taken off the free list, or invalid_index (logged) when none is left.
        u32 TakeRecord() noexcept;
        void FreeRecord(u32 index) noexcept;
        bool HasFreeRecord() const noexcept { return EntityHead < max_entities; }

        info& operator[](u32 index) noexcept { return (*m_records)[index]; }
        const info& operator[](u32 index) const noexcept { return (*m_records)[index]; }

        u32 EntityHead = 0;

    private:
        std::unique_ptr<std::array<info, max_entities>> m_records;
    };
}
