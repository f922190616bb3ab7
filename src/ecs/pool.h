#pragma once
#include "ecs/component_info.h"
#include "ecs/entity.h"
#include "ecs/entity_info.h"
#include "ecs/event.h"
#include "ecs/fwd.h"
#include "ecs/pool_details.h"

#include <array>
#include <cstddef>
#include <vector>

struct parent;
struct child;
struct reference_prefab;

namespace corvane::vm
{
    constexpr u32 max_columns = 64;
    // One row fewer than the entity table: rows are only ever made for entities.
    constexpr u32 max_rows = entity::max_live_entities;
    constexpr u32 invalid_row = 0xffffffff;

    // Columns whose deletion is announced, so the links between entities can be repaired.
    constexpr u64 parent_guid = 0xb5e76e0205659bf0;
    constexpr u64 child_guid = 0x117bd09782bce9af;
    constexpr u64 reference_prefab_guid = 0xd28e865df4fbb4a2;
    // Scripts are kept per entity outside the pools; their owner hears when such an entity goes.
    constexpr u64 entityscript_guid = 0xc72972f279228f86;

    // Up to 64 component columns of at most 4999 dense rows. Each column reserves room for
    // the whole entity table up front and commits pages only under live rows, so a column
    // never moves and references stay valid until rows are removed.
    class instance
    {
    public:
        struct OnEvent_ParentDeleted : event::instance<const parent&>
        {
            static constexpr event::type::info typedef_v{0xce9e423358debbbf};
        };
        struct OnEvent_ChildDeleted : event::instance<const child&, const u32&>
        {
            static constexpr event::type::info typedef_v{0xf6ea4b20b8fc4c49};
        };
        struct OnEvent_ReferencePrefabDeleted : event::instance<const reference_prefab&, const u32&>
        {
            static constexpr event::type::info typedef_v{0x51fa7d33282abc7f};
        };
        // An entity with scripts attached is being deleted (not moved); its global index.
        struct OnEvent_EntityScriptDeleted : event::instance<const u32&>
        {
            static constexpr event::type::info typedef_v{0x3c0a5e1b9d27f468};
        };

        explicit instance(coordinator::instance& world) noexcept : m_coordinator(world) {}
        ~instance();
        instance(const instance&) = delete;
        instance& operator=(const instance&) = delete;

        // Views the owner's info list (entity component first) and reserves every column.
        void Initialize(archetype::instance& owner, u32 pool_key, const component::info* const* infos, u32 count);

        // The new row, zero-filled and constructed, or invalid_row when the pool is full.
        u32 Append() noexcept;
        // Removes a row with its deletion events; returns the global index of the entity
        // moved into the hole, or entity::invalid_index when none was.
        u32 Delete(u32 row);
        // Removes a row whose values were moved to another pool; no events.
        bool DeleteMoved(u32 row) noexcept;
        // Appends a row here, moves the shared components of `source` into it and leaves the
        // source row pending on the source pool's moved-out rows. invalid_row when full.
        u32 MoveEntityFrom(PoolDetails source, instance& source_pool) noexcept;

        // The copying steps of cloning and prefab instancing. Neither copies the entity
        // component nor the links that name other entities (parent, child, and for a clone
        // the prefab's instances): the new entity is linked in by the caller.
        void CloneComponents(u32 destination_row, u32 source_row);
        // Copies the types both pools have, from a prefab's row into an instance's row.
        u32 CloneFromPrefab(u32 destination_row, u32 source_row, const instance& source_pool);

        // Puts a live entity of this pool on the delete list; the owner flushes it.
        void MarkForDeletion(u32 global_index) noexcept;
        // Takes the next entity off the delete list, or entity::invalid_index.
        u32 PopDeletion() noexcept;
        bool HasPendingChanges() const noexcept { return m_delete_head != component::entity::Validation::list_end || !m_moved_out_rows.empty(); }
        u32 DeleteHead() const noexcept { return m_delete_head; }
        const std::vector<u32>& MovedOutRows() const noexcept { return m_moved_out_rows; }
        // Removes the next moved-out row; false when there is none.
        bool DeleteNextMovedOut() noexcept;

        u32 RowCount() const noexcept { return m_row_count; }
        u32 ColumnCount() const noexcept { return m_column_count; }
        const component::info& InfoAt(u32 column) const noexcept { return *m_infos[column]; }
        std::byte* ColumnBase(u32 column) const noexcept { return m_columns[column]; }
        std::size_t ReservedBytes(u32 column) const noexcept;

        // Column holding `guid`, or -1. A scan: pools are narrow and the order is by uid.
        int FindColumn(u64 guid) const noexcept
        {
            for (u32 c = 0; c < m_column_count; ++c)
                if (m_infos[c]->guid == guid) return static_cast<int>(c);
            return -1;
        }

        void* ElementAt(u32 column, u32 row) const noexcept { return m_columns[column] + row * m_infos[column]->size; }

        component::entity& EntityAt(u32 row) const noexcept { return reinterpret_cast<component::entity*>(m_columns[0])[row]; }

        // T must be a column of this pool.
        template <typename T>
        T& GetComponent(u32 row) const noexcept
        {
            return *static_cast<T*>(ElementAt(static_cast<u32>(FindColumn(T::typedef_v.guid)), row));
        }

        template <typename T>
        T* FindComponent(u32 row) const noexcept
        {
            const int column = FindColumn(T::typedef_v.guid);
            return column < 0 ? nullptr : static_cast<T*>(ElementAt(static_cast<u32>(column), row));
        }

        // First element of T's column, or null; loops walk it as a plain array.
        template <typename T>
        T* Column() const noexcept
        {
            const int column = FindColumn(T::typedef_v.guid);
            return column < 0 ? nullptr : reinterpret_cast<T*>(m_columns[column]);
        }

    private:
        void FireDeletionEvents(u32 row);
        // Fills the hole at `row` with the last row; returns who moved in, if anyone.
        u32 RemoveRow(u32 row) noexcept;
        // Keeps whoever tracks the moved row (its record, or a pending moved-out slot) pointing at it.
        void RowMoved(u32 global_index, u32 from, u32 to) noexcept;
        // Destroys every row without events: at tear-down the subscribers may already be gone.
        void DestroyRows() noexcept;

        coordinator::instance& m_coordinator;
        archetype::instance* m_owner = nullptr;
        u32 m_pool_key = 0;
        std::array<std::byte*, max_columns> m_columns{};
        const component::info* const* m_infos = nullptr;
        u32 m_column_count = 0;
        u32 m_row_count = 0;
        u32 m_delete_head = component::entity::Validation::list_end;
        // Rows whose entity now lives in another pool. Kept by row, not through the entity's
        // record, because the record already names the new row while this one waits.
        std::vector<u32> m_moved_out_rows;
    };
}
