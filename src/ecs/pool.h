#pragma once
#include "ecs/component_info.h"
#include "ecs/entity.h"
#include "ecs/entity_info.h"
#include "ecs/event.h"
#include "ecs/fwd.h"
#include "ecs/known_components.h"
#include "ecs/pool_details.h"

#include <array>
#include <cstddef>
#include <vector>

struct parent;
struct child;
struct reference_prefab;
struct prefab;

namespace corvane::vm
{
    constexpr u32 max_columns = 64;
    // One row fewer than the entity table: rows are only ever made for entities.
    constexpr u32 max_rows = entity::max_live_entities;
    constexpr u32 invalid_row = 0xffffffff;

    // For each column of a destination pool, the column of a source pool holding the same
    // type, or no_column. Built once per pair of archetypes and kept on their edge.
    constexpr u8 no_column = 0xff;
    using column_map = std::array<u8, max_columns>;

    class instance;

    // Memory mappings are a resource of their own: the kernel allows a process
    // vm.max_map_count of them (65,530 by default) and refuses memory once they are used up,
    // however much is free. A pool is one reservation, a single mapping while it holds no rows;
    // committing its columns' pages splits it, up to two mappings per column. Archetypes are
    // never destroyed, and the GL driver's code generator, the C# runtime, thread stacks and
    // the allocator need mappings too: the pools may use a quarter of the limit, and loads that
    // would take them past it are refused before they make anything.
    constexpr u64 PoolMappings(u32 column_count, bool has_rows) noexcept { return has_rows ? 2 * u64{column_count} + 1 : 1; }
    // A quarter of this process's limit on mappings.
    u64 PoolMappingBudget() noexcept;

    // A move between two pools, worked out once per pair of archetypes and kept on their edge:
    // the column map, and when both pools hold plain bytes only, the element copies and the
    // columns the source lacks, so a move walks just those.
    struct move_plan
    {
        struct element_copy
        {
            u8 destination;
            u8 source;
            u32 size;
        };

        column_map columns{};
        const instance* source = nullptr; // the pools the plan was made for
        const instance* destination = nullptr;
        bool plain = false;
        u32 copy_count = 0;
        u32 fresh_count = 0;
        std::array<element_copy, max_columns> copies{};
        std::array<u8, max_columns> fresh{};
    };

    // Up to 64 component columns of at most 4999 dense rows. Each column reserves room for
    // the whole entity table up front, so a column never moves and references stay valid until
    // rows are removed.
    //
    // Pages are committed with hysteresis, never row by row: every column keeps pages for the
    // same number of rows (the mark), which doubles when a row is added past it. Deleting
    // entities gives memory back: all of it when the pool empties, half of the mark when the
    // rows fall under a quarter of it. Rows moving out to another archetype give nothing back,
    // so entities that go back and forth between two archetypes never call the system, and
    // neither does the world deleting every entity: pools emptied that way keep their pages
    // until ReleaseUnusedPages, which every scene change calls. Pages above the mark stay
    // reserved and inaccessible, so a stray write past them still faults, and a page committed
    // again reads as zeros.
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
        // A prefab is going: its instances must stop naming its record before it is reused.
        struct OnEvent_PrefabDeleted : event::instance<const ::prefab&, const u32&>
        {
            static constexpr event::type::info typedef_v{0x3c1f6e8a52d94b07};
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

        // Views the owner's info list (entity component first) and reserves every column; false
        // when the address space could not be reserved.
        bool Initialize(archetype::instance& owner, u32 pool_key, const component::info* const* infos, u32 count);

        // The new row, zero-filled and constructed, or invalid_row when the pool is full or its
        // memory could not be committed (logged).
        u32 Append() noexcept;
        // Removes a row with its deletion events; returns the global index of the entity
        // moved into the hole, or entity::invalid_index when none was.
        u32 Delete(u32 row);
        // Removes a row whose values were moved to another pool; no events.
        bool DeleteMoved(u32 row) noexcept;
        // Appends a row here and moves the shared components of `source` into it; the columns
        // the source lacks are zero-filled and constructed, tags are neither. The source row is
        // removed at once when `remove_source_now`, else left pending on the source pool's
        // moved-out rows (its archetype is locked or flushing). `columns` maps this pool's
        // columns to the source's (MapColumns); null builds it here. invalid_row when no row
        // could be added. Throws only std::bad_alloc, before anything has changed.
        u32 MoveEntityFrom(PoolDetails source, instance& source_pool, const column_map* columns = nullptr, bool remove_source_now = false);
        // The same move by a plan made for these two pools (PlanMove).
        u32 MoveEntityFrom(PoolDetails source, instance& source_pool, const move_plan& plan, bool remove_source_now);
        // Fills `columns` for moves from `source` into `destination`.
        static void MapColumns(const instance& source, const instance& destination, column_map& columns) noexcept;
        static void PlanMove(const instance& source, const instance& destination, move_plan& plan) noexcept;

        // The copying steps of cloning and prefab instancing. Which links are copied is decided
        // by each column's link kind; the new entity is linked in by the caller.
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
        // Rows every column has committed pages for (the mark); at least the row count.
        u32 CommittedRows() const noexcept { return m_committed_rows; }
        // While the world deletes every entity the mark is not halved on the way down: the
        // memory goes back at once when the pool is empty.
        void PauseShrinking(bool paused) noexcept { m_shrink_paused = paused; }
        // Gives back every page above the live rows (all of them for an empty pool).
        void ReleaseUnusedPages() noexcept { ShrinkTo(m_row_count); }
        // Removes every row without events; only for pools whose columns have no deletion
        // events and no destructors (HasPlainDeletion). Returns the removed entities' global
        // indices through `removed`, last row first, the order in which deleting them one by one
        // frees their records.
        bool HasPlainDeletion() const noexcept { return m_plain_deletion; }
        template <typename F>
        void ClearPlainRows(F&& removed) noexcept
        {
            for (u32 row = m_row_count; row-- > 0;) removed(EntityAt(row).GlobalIndex);
            m_row_count = 0;
        }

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
        // Commits pages so every column holds at least `rows`; false (logged) when the system
        // refuses, with nothing committed by this call left behind.
        bool Grow(u32 rows) noexcept;
        // Gives back the pages above `rows` in every column.
        void ShrinkTo(u32 rows) noexcept;
        void FireDeletionEvents(u32 row);
        // Grows the pages if needed and counts a new row, leaving its bytes as they are.
        u32 AppendUninitialised() noexcept;
        // Fills the hole at `row` with the last row; returns who moved in, if anyone. Only a
        // deletion gives memory back.
        u32 RemoveRow(u32 row, bool deleted) noexcept;
        // The source's side of a move: the row goes now, or waits on the moved-out rows.
        void ReleaseMovedRow(u32 row, bool remove_now) noexcept;
        // Keeps whoever tracks the moved row (its record, or a pending moved-out slot) pointing at it.
        void RowMoved(u32 global_index, u32 from, u32 to) noexcept;
        // Destroys every row without events: at tear-down the subscribers may already be gone.
        void DestroyRows() noexcept;

        coordinator::instance& m_coordinator;
        archetype::instance* m_owner = nullptr;
        u32 m_pool_key = 0;
        std::array<std::byte*, max_columns> m_columns{};
        std::byte* m_base = nullptr; // the one reservation holding every column
        std::size_t m_reserved = 0;
        const component::info* const* m_infos = nullptr;
        u32 m_column_count = 0;
        u32 m_row_count = 0;
        u32 m_committed_rows = 0;
        bool m_shrink_paused = false;
        // No column fires deletion events or needs its destructor run.
        bool m_plain_deletion = true;
        // Every column is plain bytes (or a tag): rows move with whole-element copies of the
        // columns listed here, read without going through the infos.
        bool m_plain_rows = true;
        u32 m_value_column_count = 0;
        std::array<u8, max_columns> m_value_columns{};
        std::array<u32, max_columns> m_sizes{};
        u32 m_delete_head = component::entity::Validation::list_end;
        // Rows whose entity now lives in another pool. Kept by row, not through the entity's
        // record, because the record already names the new row while this one waits.
        std::vector<u32> m_moved_out_rows;
    };
}
