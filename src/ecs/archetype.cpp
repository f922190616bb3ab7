/*
 * Manages the entities that share one component signature, keeping their rows in pools and their
 * global records in the entity table. Creating or moving an entity adds a row and then points its
 * record at that row. Deletions are queued in the pool and carried out by UpdateStructuralChanges,
 * which waits while the archetype is locked or already flushing. Initialize has to succeed before
 * the other operations use the pools.
 */
#include "ecs/archetype.h"
#include "platform/printable.h"

#include "ecs/coordinator.h"

#include <spdlog/spdlog.h>

namespace corvane::archetype
{
    namespace
    {
        constexpr u64 fnv_offset_basis = 0xcbf29ce484222325;
        constexpr u64 fnv_prime = 0x100000001b3;
        constexpr u64 golden_ratio = 0x9e3779b9;

        constexpr u64 Fnv1a(u64 word) noexcept
        {
            u64 hash = fnv_offset_basis;
            for (u32 byte = 0; byte < 8; ++byte)
            {
                // Takes bytes from the lowest up by shifting, so the result does not depend on the
                // machine's byte order.
                hash ^= (word >> (byte * 8)) & 0xff;
                hash *= fnv_prime;
            }
            return hash;
        }
    }

    // Folds the word hashes in order, mixing in shifted copies of the running hash, so the same
    // words in different positions normally give different guids. Equal signatures give equal
    // guids.
    u64 GuidOf(const tools::bits& signature) noexcept
    {
        u64 hash = Fnv1a(signature.words[0]);
        for (u32 i = 1; i < signature.words.size(); ++i)
            hash ^= Fnv1a(signature.words[i]) + golden_ratio + (hash << 6) + (hash >> 2);
        return hash;
    }

    instance::instance(coordinator::instance& world) noexcept
        : m_coordinator(world)
        , m_pools{vm::instance{world}, vm::instance{world}}
    {
    }

    bool instance::Initialize(std::span<const component::info* const> infos, const tools::bits& signature, std::string name)
    {
        std::copy(infos.begin(), infos.end(), m_infos.begin());
        m_info_count = static_cast<u32>(infos.size());
        m_bits = signature;
        m_name = std::move(name);
        m_guid = GuidOf(signature);
        // Pools receive the archetype's own copy of the infos, not the caller's span, so the copy
        // above has to come first.
        for (u32 key = 0; key < pool_count; ++key)
            if (!m_pools[key].Initialize(*this, key, m_infos.data(), m_info_count)) return false;
        m_prefab_column = m_pools[0].FindColumn(prefab_guid);
        return true;
    }

    // The plan is computed once from the first pool of each side, so the target must be
    // initialised beforehand. Holding the edge by unique_ptr keeps the returned reference valid
    // when m_edges grows.
    const instance::edge& instance::AddEdge(u32 uid, bool add, instance& target)
    {
        auto made = std::make_unique<edge>(edge{uid, add, &target, {}});
        vm::instance::PlanMove(m_pools[0], target.m_pools[0], made->plan);
        return *m_edges.emplace_back(std::move(made));
    }

    // Checks for a free record before appending a row, and takes the record only after the append
    // succeeds, so neither kind of failure leaves a row without a record or a record without a
    // row.
    std::optional<component::entity> instance::CreateEntity() noexcept
    {
        entity::table& entities = m_coordinator.archetype_manager.Entities();
        if (!entities.HasFreeRecord())
        {
            spdlog::error("No entity created in \"{}\": all {} entity records are in use", platform::Printable(m_name), entity::max_live_entities);
            return std::nullopt;
        }
        vm::instance& pool = m_pools[m_current_pool];
        const u32 row = pool.Append();
        if (row == vm::invalid_row)
        {
            if (pool.RowCount() >= vm::max_rows)
                spdlog::error("No entity created in \"{}\": its pool holds {} rows already", platform::Printable(m_name), vm::max_rows);
            else
                spdlog::error("No entity created in \"{}\": no memory for its row", platform::Printable(m_name));
            return std::nullopt;
        }

        const u32 global_index = entities.TakeRecord();
        entity::info& record = entities[global_index];
        record.archetype = this;
        record.PoolDetails = {m_current_pool, row};
        record.Validation.Value = 0;
        component::entity& entity = pool.EntityAt(row);
        // The row stores the global index and the same zero validation as the record, linking the
        // two in both directions.
        entity = {global_index, {0}};
        return entity;
    }

    void instance::DeleteEntity(u32 global_index)
    {
        entity::info& record = m_coordinator.archetype_manager.Entities()[global_index];
        // Deleting an entity that is already a zombie, or a record with no archetype, does
        // nothing, so repeated requests are harmless.
        if (!record.archetype || record.Validation.IsZombie()) return;
        if (record.archetype != this)
        {
            // The entity may have moved since the caller chose this archetype, so the request goes
            // to its current owner.
            record.archetype->DeleteEntity(global_index);
            return;
        }
        m_pools[record.PoolDetails.PoolKey].MarkForDeletion(global_index);
        UpdateStructuralChanges();
    }

    void instance::UpdateStructuralChanges()
    {
        // A nested call from a deletion event returns here; the outer loop picks up whatever that
        // event queued.
        if (m_lock != 0 || m_flushing) return;
        m_flushing = true;

        entity::table& entities = m_coordinator.archetype_manager.Entities();
        bool pending = true;
        while (pending)
        {
            pending = false;
            for (vm::instance& pool : m_pools)
            {
                // Deletion events may queue more work on either list, so drain until both stay empty.
                while (pool.HasPendingChanges())
                {
                    // Forces another pass over the pools, because work done for the second pool
                    // may queue changes in the first.
                    pending = true;
                    const u32 global_index = pool.PopDeletion();
                    if (global_index != entity::invalid_index)
                    {
                        // The row is read after the pop: events of earlier deletions may have moved it.
                        pool.Delete(entities[global_index].PoolDetails.PoolIndex);
                        entities.FreeRecord(global_index);
                        continue;
                    }
                    // Reached only when no deletion is queued, so what remains is a row whose
                    // entity has moved elsewhere. Its record stays in use and must not be freed.
                    pool.DeleteNextMovedOut();
                }
            }
        }
        m_flushing = false;
    }

    component::entity instance::MoveInEntity(u32 global_index, const vm::column_map* columns)
    {
        return MoveIn(global_index, nullptr, columns);
    }

    component::entity instance::MoveInEntity(u32 global_index, const vm::move_plan& plan)
    {
        return MoveIn(global_index, &plan, nullptr);
    }

    // Shared by both MoveInEntity overloads: a non-null plan is used directly, otherwise the
    // column map is passed on. The record must have an archetype, as it is dereferenced unchecked.
    // On failure the result has invalid_index and the record still names the source.
    component::entity instance::MoveIn(u32 global_index, const vm::move_plan* plan, const vm::column_map* columns)
    {
        entity::info& record = m_coordinator.archetype_manager.Entities()[global_index];
        instance& source = *record.archetype;
        vm::instance& pool = m_pools[m_current_pool];
        // An idle source loses the row at once; a locked or flushing one keeps it until its flush.
        const bool remove_now = source.m_lock == 0 && !source.m_flushing;
        // Looked up before the record is redirected, since PoolDetails still describes the old row
        // here.
        vm::instance& source_pool = source.m_pools[record.PoolDetails.PoolKey];
        const u32 row = plan ? pool.MoveEntityFrom(record.PoolDetails, source_pool, *plan, remove_now)
                             : pool.MoveEntityFrom(record.PoolDetails, source_pool, columns, remove_now);
        if (row == vm::invalid_row)
        {
            if (pool.RowCount() >= vm::max_rows)
                spdlog::error("Entity {} not moved to \"{}\": its pool holds {} rows already", global_index, platform::Printable(m_name), vm::max_rows);
            else
                spdlog::error("Entity {} not moved to \"{}\": no memory for its row", global_index, platform::Printable(m_name));
            return {entity::invalid_index, {0}};
        }

        // The old row is tracked by the source pool itself, so the record may name the new
        // row before the source is flushed (it may be locked and flush much later).
        record.archetype = this;
        record.PoolDetails = {m_current_pool, row};
        if (!remove_now) source.UpdateStructuralChanges();
        return pool.EntityAt(row);
    }
}
