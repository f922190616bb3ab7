#include "ecs/pool.h"

#include "ecs/coordinator.h"
#include "platform/virtual_memory.h"

#include <cstring>

namespace corvane::vm
{
    namespace
    {
        constexpr u32 page_shift = 12;
        static_assert((u32{1} << page_shift) == platform::page_size);

        // Page holding the last byte of `rows` elements; for 0 rows it is 0xfffff, which no
        // real page index equals, so the first row always commits and the last decommits.
        constexpr u32 LastPage(u32 rows, u32 size) noexcept { return (rows * size - 1) >> page_shift; }

        std::byte* PageAddress(std::byte* base, u32 page) noexcept { return base + std::size_t{page} * platform::page_size; }
    }

    instance::~instance()
    {
        DestroyRows();
        for (u32 c = 0; c < m_column_count; ++c)
            platform::Release(m_columns[c], ReservedBytes(c));
    }

    std::size_t instance::ReservedBytes(u32 column) const noexcept
    {
        return platform::RoundUpToPages(std::size_t{m_infos[column]->size} * entity::max_entities);
    }

    void instance::Initialize(archetype::instance& owner, u32 pool_key, const component::info* const* infos, u32 count)
    {
        m_owner = &owner;
        m_pool_key = pool_key;
        m_infos = infos;
        m_column_count = count;
        for (u32 c = 0; c < count; ++c)
        {
            m_columns[c] = static_cast<std::byte*>(platform::Reserve(ReservedBytes(c)));
            if (!m_columns[c]) throw std::bad_alloc();
        }
    }

    u32 instance::Append() noexcept
    {
        if (m_row_count >= max_rows) return invalid_row;

        const u32 row = m_row_count;
        for (u32 c = 0; c < m_column_count; ++c)
        {
            const component::info& type = *m_infos[c];
            const u32 page = LastPage(row + 1, type.size);
            if (page != LastPage(row, type.size))
                platform::Commit(PageAddress(m_columns[c], page), platform::page_size);

            // A reused row would otherwise hand the previous occupant's bytes to types
            // that have no Constructor.
            void* element = ElementAt(c, row);
            std::memset(element, 0, type.size);
            if (type.Constructor) type.Constructor(element);
        }
        m_row_count = row + 1;
        return row;
    }

    void instance::FireDeletionEvents(u32 row)
    {
        // Every event goes out before any column of the row is touched, so a subscriber that
        // deletes or moves other entities sees a consistent pool; its changes to this archetype
        // wait in the pending lists until the flush in progress reaches them.
        const u32 global_index = EntityAt(row).GlobalIndex;
        event::manager& events = m_coordinator.event_manager;
        for (u32 c = 1; c < m_column_count; ++c)
        {
            const u64 guid = m_infos[c]->guid;
            void* element = ElementAt(c, row);
            if (guid == parent_guid)
                events.BroadcastEvent<OnEvent_ParentDeleted>(*static_cast<const parent*>(element));
            else if (guid == child_guid)
                events.BroadcastEvent<OnEvent_ChildDeleted>(*static_cast<const child*>(element), global_index);
            else if (guid == reference_prefab_guid)
                events.BroadcastEvent<OnEvent_ReferencePrefabDeleted>(*static_cast<const reference_prefab*>(element), global_index);
            else if (guid == entityscript_guid)
                events.BroadcastEvent<OnEvent_EntityScriptDeleted>(global_index);
        }
    }

    u32 instance::Delete(u32 row)
    {
        FireDeletionEvents(row);
        return RemoveRow(row);
    }

    bool instance::DeleteMoved(u32 row) noexcept
    {
        if (row >= m_row_count) return false;
        RemoveRow(row);
        return true;
    }

    u32 instance::RemoveRow(u32 row) noexcept
    {
        const u32 last = --m_row_count;
        for (u32 c = 0; c < m_column_count; ++c)
        {
            const component::info& type = *m_infos[c];
            void* hole = ElementAt(c, row);
            void* tail = ElementAt(c, last);
            if (row == last)
            {
                if (type.Destructor) type.Destructor(hole);
            }
            else if (type.Move)
            {
                type.Move(hole, tail);
                if (type.Destructor) type.Destructor(tail);
            }
            else
            {
                std::memcpy(hole, tail, type.size);
            }

            const u32 page = LastPage(last + 1, type.size);
            if (page != LastPage(last, type.size))
                platform::Decommit(PageAddress(m_columns[c], page), platform::page_size);
        }

        if (row >= last) return entity::invalid_index;
        const u32 moved = EntityAt(row).GlobalIndex;
        RowMoved(moved, last, row);
        return moved;
    }

    void instance::RowMoved(u32 global_index, u32 from, u32 to) noexcept
    {
        entity::info& record = m_coordinator.archetype_manager.Entities()[global_index];
        if (record.archetype == m_owner && record.PoolDetails.PoolKey == m_pool_key && record.PoolDetails.PoolIndex == from)
        {
            record.PoolDetails.PoolIndex = to;
            return;
        }
        // Not its record's row: it is a row left behind by a move, waiting to be removed.
        for (u32& pending : m_moved_out_rows)
            if (pending == from) pending = to;
    }

    u32 instance::MoveEntityFrom(PoolDetails source, instance& source_pool) noexcept
    {
        const u32 row = Append();
        if (row == invalid_row) return invalid_row;

        const u32 from = source.PoolIndex;
        for (u32 i = 0, j = 0; i < source_pool.m_column_count && j < m_column_count;)
        {
            const component::info& source_type = *source_pool.m_infos[i];
            const component::info& type = *m_infos[j];
            if (source_type.guid == type.guid)
            {
                void* destination = ElementAt(j, row);
                void* element = source_pool.ElementAt(i, from);
                if (type.Move) type.Move(destination, element);
                else std::memcpy(destination, element, type.size);
                ++i;
                ++j;
            }
            else if (source_type.uid < type.uid) ++i;
            else ++j;
        }

        source_pool.EntityAt(from).validation.Value |= component::entity::Validation::zombie_bit;
        source_pool.m_moved_out_rows.push_back(from);
        return row;
    }

    namespace
    {
        void CopyElement(const component::info& type, void* destination, const void* source)
        {
            if (type.Copy) type.Copy(destination, source);
            else std::memcpy(destination, source, type.size);
        }

        // A copied link would name the source's children or instances, which do not name the
        // copy back. A clone of a prefab starts without instances for the same reason.
        bool IsLinkNotCopied(u64 guid) noexcept
        {
            return guid == component::entity::typedef_v.guid || guid == parent_guid || guid == child_guid;
        }
    }

    void instance::CloneComponents(u32 destination_row, u32 source_row)
    {
        for (u32 c = 0; c < m_column_count; ++c)
        {
            const component::info& type = *m_infos[c];
            if (IsLinkNotCopied(type.guid) || type.guid == archetype::prefab_guid) continue;
            CopyElement(type, ElementAt(c, destination_row), ElementAt(c, source_row));
        }
    }

    u32 instance::CloneFromPrefab(u32 destination_row, u32 source_row, const instance& source_pool)
    {
        for (u32 i = 0, j = 0; i < source_pool.m_column_count && j < m_column_count;)
        {
            const component::info& source_type = *source_pool.m_infos[i];
            const component::info& type = *m_infos[j];
            if (source_type.guid == type.guid)
            {
                if (!IsLinkNotCopied(type.guid))
                    CopyElement(type, ElementAt(j, destination_row), source_pool.ElementAt(i, source_row));
                ++i;
                ++j;
            }
            else if (source_type.uid < type.uid) ++i;
            else ++j;
        }
        return destination_row;
    }

    void instance::MarkForDeletion(u32 global_index) noexcept
    {
        entity::info& record = m_coordinator.archetype_manager.Entities()[global_index];
        record.Validation.Value = component::entity::Validation::zombie_bit | m_delete_head;
        EntityAt(record.PoolDetails.PoolIndex).validation.Value |= component::entity::Validation::zombie_bit;
        m_delete_head = global_index;
    }

    u32 instance::PopDeletion() noexcept
    {
        if (m_delete_head == component::entity::Validation::list_end) return entity::invalid_index;
        const u32 global_index = m_delete_head;
        entity::info& record = m_coordinator.archetype_manager.Entities()[global_index];
        m_delete_head = record.Validation.Next();
        // Still a zombie, but on no list: a second deletion while its row goes is ignored.
        record.Validation.Value = component::entity::Validation::zombie_bit | component::entity::Validation::list_end;
        return global_index;
    }

    bool instance::DeleteNextMovedOut() noexcept
    {
        if (m_moved_out_rows.empty()) return false;
        const u32 row = m_moved_out_rows.back();
        m_moved_out_rows.pop_back();
        DeleteMoved(row);
        return true;
    }

    void instance::DestroyRows() noexcept
    {
        for (u32 c = 0; c < m_column_count; ++c)
        {
            const component::info& type = *m_infos[c];
            if (!type.Destructor) continue;
            for (u32 row = 0; row < m_row_count; ++row)
                type.Destructor(ElementAt(c, row));
        }
        m_row_count = 0;
        m_moved_out_rows.clear();
        m_delete_head = component::entity::Validation::list_end;
    }
}
