/*
 * Stores the rows of one archetype pool as parallel columns inside a single address-space
 * reservation, committing and releasing pages as the row count changes. Initialize lays out the
 * columns, the append and move paths add rows at the end, and every removal except tear-down goes
 * through RemoveRow, which fills the hole with the last row. Since that changes a row's index,
 * RowMoved then corrects the entity's record or the pending list. Deletions and moved-out rows can
 * wait on two separate lists: deletions are linked through the entity records by global index,
 * while moved-out rows are kept by row number. Delete fires its events before touching the row;
 * moves fire none.
 */
#include "ecs/pool.h"

#include "ecs/coordinator.h"
#include "platform/virtual_memory.h"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace corvane::vm
{
    namespace
    {
        // The first mark: a few pages for most columns, and a single one for narrow pools.
        constexpr u32 first_mark = 256;
        // Counted across all pools together, not per pool.
        constexpr u32 logged_refusals = 10;

        // Rounds up, so a partly used last page counts as needed. With 4096-byte pages, 257 rows
        // of 16 bytes take 4112 bytes and give 2. The row count is widened before multiplying, so
        // the product is not cut to 32 bits.
        constexpr std::size_t PagesFor(u32 rows, u32 size) noexcept
        {
            return (std::size_t{rows} * size + platform::page_size - 1) / platform::page_size;
        }

        std::byte* PageAddress(std::byte* base, std::size_t page) noexcept { return base + page * platform::page_size; }

        // Element copies of the common sizes compile to a few moves instead of a libc call.
        inline void CopyBytes(void* destination, const void* source, u32 size) noexcept
        {
            // memcpy requires ranges that do not overlap, so RemoveRow rules out copying a row
            // onto itself before it gets here.
            switch (size)
            {
            case 4: std::memcpy(destination, source, 4); break;
            case 8: std::memcpy(destination, source, 8); break;
            case 12: std::memcpy(destination, source, 12); break;
            case 16: std::memcpy(destination, source, 16); break;
            case 24: std::memcpy(destination, source, 24); break;
            case 32: std::memcpy(destination, source, 32); break;
            default: std::memcpy(destination, source, size); break;
            }
        }

        inline void ZeroBytes(void* destination, u32 size) noexcept
        {
            switch (size)
            {
            case 4: std::memset(destination, 0, 4); break;
            case 8: std::memset(destination, 0, 8); break;
            case 12: std::memset(destination, 0, 12); break;
            case 16: std::memset(destination, 0, 16); break;
            default: std::memset(destination, 0, size); break;
            }
        }

        inline void ZeroAndConstruct(const component::info& type, void* element) noexcept
        {
            // A reused row would otherwise hand the previous occupant's bytes to types
            // that have no Constructor.
            ZeroBytes(element, type.size);
            if (type.Constructor) type.Constructor(element);
        }

        // Tag columns still occupy a column index and take part in MapColumns, but are left out of
        // the value-column list that moves walk.
        constexpr bool IsTag(const component::info& type) noexcept { return type.kind == component::type_kind::tag; }
    }

    // Read once, on the first call; a later change to the system setting is not seen by this
    // process. With the fallback limit of 65530 the result is 16382.
    u64 PoolMappingBudget() noexcept
    {
        static const u64 budget = [] {
            u64 limit = 65530; // the kernel's default, should the setting be unreadable
            if (std::FILE* setting = std::fopen("/proc/sys/vm/max_map_count", "r"))
            {
                unsigned long long read = 0;
                // A value that does not parse, or a zero, leaves the default in place, so the
                // budget cannot become zero through a failed read.
                if (std::fscanf(setting, "%llu", &read) == 1 && read > 0) limit = read;
                std::fclose(setting);
            }
            return limit / 4;
        }();
        return budget;
    }

    // Destructors run while the pages are still mapped, so the rows must go before the
    // reservation. They also read the info list, which therefore has to outlive the pool.
    instance::~instance()
    {
        DestroyRows();
        platform::Release(m_base, m_reserved);
    }

    // Rounded to whole pages per column so that each column starts on a page boundary; otherwise
    // committing or decommitting one column's pages would touch its neighbour's. Reads m_infos, so
    // it is usable only after Initialize has set it.
    std::size_t instance::ReservedBytes(u32 column) const noexcept
    {
        return platform::RoundUpToPages(std::size_t{m_infos[column]->size} * entity::max_entities);
    }

    // Keeps the caller's info array by pointer rather than copying it. Column 0 must be the entity
    // component, because EntityAt reads it without a lookup, and the rest must be ordered by uid
    // for MapColumns. The count may not exceed max_columns.
    bool instance::Initialize(archetype::instance& owner, u32 pool_key, const component::info* const* infos, u32 count)
    {
        m_owner = &owner;
        m_pool_key = pool_key;
        m_infos = infos;
        m_column_count = count;

        // One reservation for every column, each at a fixed offset inside it: a mapping per
        // column would run a world of many archetypes into the kernel's limit on mappings.
        std::size_t total = 0;
        for (u32 c = 0; c < count; ++c) total += ReservedBytes(c);
        m_base = total ? static_cast<std::byte*>(platform::Reserve(total)) : nullptr;
        if (total && !m_base)
        {
            // With no columns, tear-down has nothing to walk, and m_reserved is still zero.
            m_column_count = 0;
            return false;
        }
        m_reserved = total;
        std::size_t offset = 0;
        for (u32 c = 0; c < count; ++c)
        {
            m_columns[c] = m_base + offset;
            offset += ReservedBytes(c);
            // Links fire deletion events (the entity component's own link fires none).
            if (infos[c]->Destructor || (c > 0 && infos[c]->link != component::link_kind::none) || infos[c]->guid == entityscript_guid)
                m_plain_deletion = false;
            // A Constructor or a Copy does not spoil plainness: fresh elements are constructed on
            // every path, and moving rows never calls Copy.
            if (infos[c]->Move || infos[c]->Destructor) m_plain_rows = false;
            m_sizes[c] = infos[c]->size;
            if (!IsTag(*infos[c])) m_value_columns[m_value_column_count++] = static_cast<u8>(c);
        }
        return true;
    }

    // Expects rows to be at most max_rows, which AppendUninitialised checks first. The mark is
    // raised only after every column has its pages, so a failure leaves the pool as it was.
    bool instance::Grow(u32 rows) noexcept
    {
        // Adding row 257 to a pool with a mark of 256 asks for 257 and gets 512. Near the top,
        // doubling is capped at max_rows.
        const u32 mark = std::min(max_rows, std::max({rows, m_committed_rows * 2, first_mark}));
        for (u32 c = 0; c < m_column_count; ++c)
        {
            const u32 size = m_infos[c]->size;
            const std::size_t from = PagesFor(m_committed_rows, size);
            const std::size_t to = PagesFor(mark, size);
            // A narrow column may already have room in its last page. With 4096-byte pages,
            // 12-byte elements need 1 page for 256 rows and 2 for 512, so only the second page is
            // committed here.
            if (to == from || platform::Commit(PageAddress(m_columns[c], from), (to - from) * platform::page_size)) continue;

            // Saved before the undo loop, whose system calls could overwrite errno.
            const int error = errno;
            // Column c itself gained nothing, so only the columns before it are rolled back. The
            // mark is still the old one, which makes the recomputed ranges match those just
            // committed.
            for (u32 undo = 0; undo < c; ++undo)
            {
                const std::size_t undo_from = PagesFor(m_committed_rows, m_infos[undo]->size);
                const std::size_t undo_to = PagesFor(mark, m_infos[undo]->size);
                if (undo_to != undo_from) platform::Decommit(PageAddress(m_columns[undo], undo_from), (undo_to - undo_from) * platform::page_size);
            }
            // A process out of mappings refuses every pool alike: the first few say why.
            static std::atomic<u32> refusals{0};
            const u32 refusal = ++refusals;
            if (refusal <= logged_refusals)
                spdlog::error("No row added to a pool of \"{}\": memory for its \"{}\" column could not be committed: {}",
                              m_owner ? m_owner->Name() : std::string{}, m_infos[c]->name, std::strerror(error));
            if (refusal == logged_refusals)
                spdlog::error("Further pools refused memory are not logged one by one");
            return false;
        }
        m_committed_rows = mark;
        return true;
    }

    // rows must not be below the live row count, or live elements would lose their pages. A page
    // partly used by the kept rows stays committed, because PagesFor rounds up.
    void instance::ShrinkTo(u32 rows) noexcept
    {
        if (rows == 0)
        {
            // Two calls for the whole pool, however many columns it has.
            if (m_committed_rows != 0) platform::Decommit(m_base, m_reserved);
            m_committed_rows = 0;
            return;
        }
        for (u32 c = 0; c < m_column_count; ++c)
        {
            const u32 size = m_infos[c]->size;
            const std::size_t from = PagesFor(rows, size);
            const std::size_t to = PagesFor(m_committed_rows, size);
            if (to > from) platform::Decommit(PageAddress(m_columns[c], from), (to - from) * platform::page_size);
        }
        m_committed_rows = rows;
    }

    // The returned row may still hold a previous occupant's bytes, so callers must fill every
    // value column before the row is used. On invalid_row the count is unchanged.
    u32 instance::AppendUninitialised() noexcept
    {
        if (m_row_count >= max_rows) return invalid_row;
        // A row is made whole or not at all: nothing is written to a page the system refused.
        if (m_row_count >= m_committed_rows && !Grow(m_row_count + 1)) return invalid_row;
        return m_row_count++;
    }

    // The entity column is only zeroed and constructed like the others. The caller has to write
    // its GlobalIndex, since RemoveRow uses it to find the record when this row is later moved.
    u32 instance::Append() noexcept
    {
        const u32 row = AppendUninitialised();
        if (row == invalid_row) return invalid_row;
        for (u32 c = 0; c < m_column_count; ++c)
        {
            const component::info& type = *m_infos[c];
            ZeroAndConstruct(type, ElementAt(c, row));
        }
        return row;
    }

    void instance::FireDeletionEvents(u32 row)
    {
        // Every event goes out before any column of the row is touched, so a subscriber that
        // deletes or moves other entities sees a consistent pool; its changes to this archetype
        // wait in the pending lists until the flush in progress reaches them.
        const u32 global_index = EntityAt(row).GlobalIndex;
        event::manager& events = m_coordinator.event_manager;
        // Starts at 1 because column 0 is the entity component, whose own link has no event.
        for (u32 c = 1; c < m_column_count; ++c)
        {
            const void* element = ElementAt(c, row);
            switch (m_infos[c]->link)
            {
            case component::link_kind::children:
                events.BroadcastEvent<OnEvent_ParentDeleted>(*static_cast<const parent*>(element));
                break;
            case component::link_kind::parent:
                events.BroadcastEvent<OnEvent_ChildDeleted>(*static_cast<const child*>(element), global_index);
                break;
            case component::link_kind::prefab:
                events.BroadcastEvent<OnEvent_ReferencePrefabDeleted>(*static_cast<const reference_prefab*>(element), global_index);
                break;
            case component::link_kind::instances:
                events.BroadcastEvent<OnEvent_PrefabDeleted>(*static_cast<const ::prefab*>(element), global_index);
                break;
            default:
                // Scripts live outside the pools; their owner is told when such an entity goes.
                if (m_infos[c]->guid == entityscript_guid) events.BroadcastEvent<OnEvent_EntityScriptDeleted>(global_index);
                break;
            }
        }
    }

    // The row must be live; neither step checks the index. The events need the row's values
    // intact, so removal comes second.
    u32 instance::Delete(u32 row)
    {
        FireDeletionEvents(row);
        return RemoveRow(row, true);
    }

    // The entity lives on in another pool, so no deletion events fire and RemoveRow is told not to
    // shrink.
    bool instance::DeleteMoved(u32 row) noexcept
    {
        if (row >= m_row_count) return false;
        RemoveRow(row, false);
        return true;
    }

    // Keeps the rows dense by moving the last one into the hole. With 5 rows, removing row 1
    // copies row 4 into it, tells RowMoved about 4 to 1 and returns that entity's global index.
    // Removing row 4 moves nothing and returns invalid_index. Row order is therefore not
    // preserved.
    u32 instance::RemoveRow(u32 row, bool deleted) noexcept
    {
        const u32 last = --m_row_count;
        // Plain pools have no Move or Destructor to call, so when the removed row is the last one,
        // lowering the count is all that is needed.
        if (m_plain_rows)
        {
            if (row != last)
            {
                for (u32 k = 0; k < m_value_column_count; ++k)
                {
                    const u32 c = m_value_columns[k];
                    const u32 size = m_sizes[c];
                    CopyBytes(m_columns[c] + row * size, m_columns[c] + last * size, size);
                }
            }
        }
        else for (u32 c = 0; c < m_column_count; ++c)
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
                // The hole still holds the removed row's live value, which Move assigns over; the
                // moved-from tail is then destroyed because it lies past the new count.
                type.Move(hole, tail);
                if (type.Destructor) type.Destructor(tail);
            }
            else if (!IsTag(type))
            {
                CopyBytes(hole, tail, type.size);
            }
        }
        // With a mark of 1024, falling to 255 rows lowers it to 512. The gap between a quarter and
        // a half keeps a few additions and deletions around the threshold from committing and
        // releasing pages each time.
        if (deleted && !m_shrink_paused)
        {
            if (m_row_count == 0)
                ShrinkTo(0);
            else if (m_row_count < m_committed_rows / 4 && m_committed_rows > first_mark)
                ShrinkTo(std::max(first_mark, m_committed_rows / 2));
        }

        // After the decrement, last equals the live row count, so a row below it is still on
        // committed pages even if the pool has just shrunk.
        if (row >= last) return entity::invalid_index;
        const u32 moved = EntityAt(row).GlobalIndex;
        RowMoved(moved, last, row);
        return moved;
    }

    // The row index is compared as well as the pool: an entity that left and came back has a
    // record naming this same pool, but its new row, while its old row still waits on the pending
    // list.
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

    // Merges two lists sorted by uid in one pass; guids decide a match and uids decide which side
    // advances. Source uids 1, 4, 7 against destination uids 1, 7, 9 give 0, 2, no_column. Entries
    // past the destination's columns stay no_column too.
    void instance::MapColumns(const instance& source, const instance& destination, column_map& columns) noexcept
    {
        columns.fill(no_column);
        for (u32 i = 0, j = 0; i < source.m_column_count && j < destination.m_column_count;)
        {
            const component::info& source_type = *source.m_infos[i];
            const component::info& type = *destination.m_infos[j];
            if (source_type.guid == type.guid)
            {
                columns[j] = static_cast<u8>(i);
                ++i;
                ++j;
            }
            else if (source_type.uid < type.uid) ++i;
            else ++j;
        }
    }

    // The zombie bit goes on the row left behind, not on the entity's record, as the entity is
    // still alive. Callers copy the entity column first, so the new row does not pick the bit up.
    void instance::ReleaseMovedRow(u32 row, bool remove_now) noexcept
    {
        if (remove_now)
        {
            RemoveRow(row, false);
            return;
        }
        // Room was reserved before the move began, so this cannot throw.
        EntityAt(row).validation.Value |= component::entity::Validation::zombie_bit;
        m_moved_out_rows.push_back(row);
    }

    // The two lists together cover each value column of the destination once: copies for types the
    // source has, fresh for those it lacks. They are used only when both pools are plain;
    // otherwise just the column map serves.
    void instance::PlanMove(const instance& source, const instance& destination, move_plan& plan) noexcept
    {
        plan = {};
        MapColumns(source, destination, plan.columns);
        plan.source = &source;
        plan.destination = &destination;
        plan.plain = source.m_plain_rows && destination.m_plain_rows;
        for (u32 k = 0; k < destination.m_value_column_count; ++k)
        {
            const u8 c = destination.m_value_columns[k];
            if (plan.columns[c] == no_column) plan.fresh[plan.fresh_count++] = c;
            else plan.copies[plan.copy_count++] = {c, plan.columns[c], destination.m_sizes[c]};
        }
    }

    // Neither overload updates the entity's record. The caller must point it at the returned row
    // before other rows are removed from the source, or RowMoved would take the abandoned row for
    // the entity's current one.
    u32 instance::MoveEntityFrom(PoolDetails source, instance& source_pool, const move_plan& plan, bool remove_source_now)
    {
        // A plan that is not plain still saves work here, as its column map is passed on to the
        // general path.
        if (!plan.plain || plan.source != &source_pool || plan.destination != this)
            return MoveEntityFrom(source, source_pool, &plan.columns, remove_source_now);

        // The only step that can throw comes first, before anything has changed.
        if (!remove_source_now) source_pool.m_moved_out_rows.reserve(source_pool.m_moved_out_rows.size() + 1);
        const u32 row = AppendUninitialised();
        // The source row has not been touched yet, so the entity simply stays where it was.
        if (row == invalid_row) return invalid_row;

        const u32 from = source.PoolIndex;
        for (u32 k = 0; k < plan.copy_count; ++k)
        {
            const move_plan::element_copy& copy = plan.copies[k];
            CopyBytes(m_columns[copy.destination] + row * copy.size, source_pool.m_columns[copy.source] + from * copy.size, copy.size);
        }
        for (u32 k = 0; k < plan.fresh_count; ++k)
        {
            const u8 c = plan.fresh[k];
            ZeroAndConstruct(*m_infos[c], m_columns[c] + row * m_sizes[c]);
        }

        // Must follow the copies: an immediate removal overwrites this row with the source pool's
        // last one.
        source_pool.ReleaseMovedRow(from, remove_source_now);
        return row;
    }

    u32 instance::MoveEntityFrom(PoolDetails source, instance& source_pool, const column_map* columns, bool remove_source_now)
    {
        // The only step that can throw comes first, before anything has changed.
        if (!remove_source_now) source_pool.m_moved_out_rows.reserve(source_pool.m_moved_out_rows.size() + 1);
        column_map built;
        if (!columns)
        {
            MapColumns(source_pool, *this, built);
            columns = &built;
        }
        const u32 row = AppendUninitialised();
        if (row == invalid_row) return invalid_row;

        const u32 from = source.PoolIndex;
        // Tags are not in the list: they carry nothing and need no clearing.
        for (u32 k = 0; k < m_value_column_count; ++k)
        {
            const u32 c = m_value_columns[k];
            const u32 size = m_sizes[c];
            std::byte* destination = m_columns[c] + row * size;
            // Both columns hold the same type, so the destination's size also gives the element
            // offset in the source.
            const u8 source_column = (*columns)[c];
            if (source_column == no_column)
            {
                ZeroAndConstruct(*m_infos[c], destination);
                continue;
            }
            std::byte* element = source_pool.m_columns[source_column] + from * size;
            if (m_plain_rows || !m_infos[c]->Move)
            {
                CopyBytes(destination, element, size);
                continue;
            }
            // Owning types are assigned to, so the row must hold a live value first.
            const component::info& type = *m_infos[c];
            ZeroAndConstruct(type, destination);
            // The source element is moved from but not destroyed. RemoveRow later destroys it or
            // assigns over it, and deals in the same way with columns this pool does not have.
            type.Move(destination, element);
        }

        source_pool.ReleaseMovedRow(from, remove_source_now);
        return row;
    }

    namespace
    {
        void CopyElement(const component::info& type, void* destination, const void* source)
        {
            if (type.Copy) type.Copy(destination, source);
            else std::memcpy(destination, source, type.size);
        }
    }

    // Both rows belong to this pool, so columns line up without a map. A column whose link is not
    // copied keeps what the destination row already holds.
    void instance::CloneComponents(u32 destination_row, u32 source_row)
    {
        for (u32 c = 0; c < m_column_count; ++c)
        {
            const component::info& type = *m_infos[c];
            if (!component::CopiedByClone(type.link)) continue;
            CopyElement(type, ElementAt(c, destination_row), ElementAt(c, source_row));
        }
    }

    // Walks both uid-ordered lists as MapColumns does, without storing a map. Types only the
    // prefab has are dropped, and types only the instance has keep their current values. The
    // returned row is the one passed in.
    u32 instance::CloneFromPrefab(u32 destination_row, u32 source_row, const instance& source_pool)
    {
        for (u32 i = 0, j = 0; i < source_pool.m_column_count && j < m_column_count;)
        {
            const component::info& source_type = *source_pool.m_infos[i];
            const component::info& type = *m_infos[j];
            if (source_type.guid == type.guid)
            {
                if (component::CopiedToInstances(type.link))
                    CopyElement(type, ElementAt(j, destination_row), source_pool.ElementAt(i, source_row));
                ++i;
                ++j;
            }
            else if (source_type.uid < type.uid) ++i;
            else ++j;
        }
        return destination_row;
    }

    // The delete list runs through the records, so it needs no allocation: each Validation holds
    // the zombie bit and the next global index. Marking 7 and then 12 leaves 12 at the head,
    // linked to 7, which holds list_end. Marking an entity already on the list would overwrite its
    // link, so it must be live.
    void instance::MarkForDeletion(u32 global_index) noexcept
    {
        entity::info& record = m_coordinator.archetype_manager.Entities()[global_index];
        record.Validation.Value = component::entity::Validation::zombie_bit | m_delete_head;
        EntityAt(record.PoolDetails.PoolIndex).validation.Value |= component::entity::Validation::zombie_bit;
        m_delete_head = global_index;
    }

    // Takes the newest mark first and leaves the row in place for the caller to delete. Entries
    // are global indices, so rows moved in the meantime do not make the list stale.
    u32 instance::PopDeletion() noexcept
    {
        if (m_delete_head == component::entity::Validation::list_end) return entity::invalid_index;
        const u32 global_index = m_delete_head;
        entity::info& record = m_coordinator.archetype_manager.Entities()[global_index];
        // The link has to be read before the record's value is replaced below.
        m_delete_head = record.Validation.Next();
        // Still a zombie, but on no list: a second deletion while its row goes is ignored.
        record.Validation.Value = component::entity::Validation::zombie_bit | component::entity::Validation::list_end;
        return global_index;
    }

    // With 10 rows and 9 and 3 pending, 3 is taken first; row 9 then fills the hole and RowMoved
    // changes the remaining entry from 9 to 3, so the next call removes the right row.
    bool instance::DeleteNextMovedOut() noexcept
    {
        if (m_moved_out_rows.empty()) return false;
        const u32 row = m_moved_out_rows.back();
        m_moved_out_rows.pop_back();
        DeleteMoved(row);
        return true;
    }

    // Rows still waiting to be removed count as rows, so their elements are destroyed here as
    // well. The mark is reset without decommitting because the destructor releases the whole
    // reservation straight afterwards.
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
        m_committed_rows = 0;
        m_moved_out_rows.clear();
        m_delete_head = component::entity::Validation::list_end;
    }
}
