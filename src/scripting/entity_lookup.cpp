/*
 * Turns the indices and addresses that scripts hold into component pointers, with null for
 * whatever does not lead to a live entity. Both ways rest on one test of the entity's record and
 * pool row. By index, that test runs first and the column is looked up afterwards; by address, the
 * pools are searched first and the entity found in the row is then tested.
 */
#include "scripting/entity_lookup.h"

#include "ecs/coordinator.h"

#include <cstddef>

namespace corvane::mono
{
    namespace
    {
        // Each test guards the read after it: the index before the table, the pool key before
        // Pool(), the row count before EntityAt().
        const entity::info* LiveRecord(const coordinator::instance& world, u32 global_index) noexcept
        {
            if (global_index >= entity::max_entities) return nullptr;
            const entity::info& record = world.archetype_manager.Entities()[global_index];
            if (!record.archetype || record.Validation.IsZombie()) return nullptr;
            if (record.PoolDetails.PoolKey >= archetype::pool_count) return nullptr;
            const vm::instance& pool = record.archetype->Pool(record.PoolDetails.PoolKey);
            if (record.PoolDetails.PoolIndex >= pool.RowCount()) return nullptr;
            if (pool.EntityAt(record.PoolDetails.PoolIndex).validation.IsZombie()) return nullptr;
            return &record;
        }
    }

    bool IsLiveEntity(const coordinator::instance& world, u32 global_index) noexcept
    {
        return LiveRecord(world, global_index) != nullptr;
    }

    void* FindComponent(const coordinator::instance& world, u32 global_index, u64 guid) noexcept
    {
        const entity::info* record = LiveRecord(world, global_index);
        if (!record) return nullptr;
        const vm::instance& pool = record->archetype->Pool(record->PoolDetails.PoolKey);
        const int column = pool.FindColumn(guid);
        return column < 0 ? nullptr : pool.ElementAt(static_cast<u32>(column), record->PoolDetails.PoolIndex);
    }

    void* CheckComponentAddress(const coordinator::instance& world, const void* address, u64 guid) noexcept
    {
        const auto* target = static_cast<const std::byte*>(address);
        for (const auto& archetype : world.archetype_manager.Archetypes())
        {
            for (u32 key = 0; key < archetype::pool_count; ++key)
            {
                const vm::instance& pool = archetype->Pool(key);
                if (pool.RowCount() == 0) continue;
                const int column = pool.FindColumn(guid);
                if (column < 0) break; // both pools have the same columns
                const std::byte* base = pool.ColumnBase(static_cast<u32>(column));
                const std::size_t size = pool.InfoAt(static_cast<u32>(column)).size;
                // The end is exclusive: with 12-byte components and 3 rows, offsets 0 to 35 belong
                // to this column and 36 moves on to the next pool.
                if (target < base || target >= base + size * pool.RowCount()) continue;
                const std::size_t offset = static_cast<std::size_t>(target - base);
                // Only the start of a component counts: at 12 bytes each, offset 24 is row 2,
                // while 30 is refused.
                if (offset % size != 0) return nullptr;
                const u32 row = static_cast<u32>(offset / size);
                // The row must be a live entity's own row, not one waiting to be removed.
                const u32 global_index = pool.EntityAt(row).GlobalIndex;
                const entity::info* record = LiveRecord(world, global_index);
                // The record must point back to this same archetype, pool and row, or the address
                // is not that entity's current component.
                if (!record || record->archetype != archetype.get() || record->PoolDetails.PoolKey != key || record->PoolDetails.PoolIndex != row)
                    return nullptr;
                return const_cast<void*>(address);
            }
        }
        return nullptr;
    }
}
