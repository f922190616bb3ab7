#pragma once
#include "ecs/bits.h"
#include "ecs/component_info.h"
#include "ecs/entity.h"
#include "ecs/fwd.h"
#include "ecs/pool.h"

#include <array>
#include <memory>
#include <vector>
#include <optional>
#include <span>
#include <string>

namespace corvane::prefab { struct creation; }

namespace corvane::archetype
{
    constexpr const char* default_name = "Unnamed Archetype";
    constexpr u32 pool_count = 2;

    // Stored in entity-info files, so it must depend on the signature alone.
    u64 GuidOf(const tools::bits& signature) noexcept;

    // Every entity with exactly one set of component types. Structural changes (deletions,
    // moves out) wait while the archetype is locked by a loop over its rows, so rows never
    // move under a loop; the last unlock carries them out.
    class instance
    {
    public:
        explicit instance(coordinator::instance& world) noexcept;
        instance(const instance&) = delete;
        instance& operator=(const instance&) = delete;

        // `infos` must be sorted by uid, unique, start with the entity component and fit
        // in a pool; the archetype manager checks that before creating one. False when the pools
        // could not reserve their address space.
        bool Initialize(std::span<const component::info* const> infos, const tools::bits& signature, std::string name);

        // Takes a free record and a row of the current pool; nothing (logged) when either is
        // exhausted. The shared first step of every operation that makes an entity.
        std::optional<component::entity> CreateEntity() noexcept;

        // Marks a live entity and flushes. A free record or an entity already being deleted
        // is left alone.
        void DeleteEntity(u32 global_index);
        void UpdateStructuralChanges();
        // Moves an entity of another archetype here; {invalid, 0} (logged) when this pool is full.
        // `columns`, when given, maps this archetype's columns to the source archetype's.
        component::entity MoveInEntity(u32 global_index, const vm::column_map* columns = nullptr);
        // The same along an edge: `plan` was made for moves from the entity's archetype to this one.
        component::entity MoveInEntity(u32 global_index, const vm::move_plan& plan);

        // Where adding or removing one component type leads, with the column map of the move;
        // cached per archetype so a structural change neither builds a signature nor searches.
        struct edge
        {
            u32 uid;
            bool add;
            instance* target;
            vm::move_plan plan;
        };
        const edge* FindEdge(u32 uid, bool add) const noexcept
        {
            for (const auto& e : m_edges)
                if (e->uid == uid && e->add == add) return e.get();
            return nullptr;
        }
        const edge& AddEdge(u32 uid, bool add, instance& target);
        // The prefab column's index, or -1: most archetypes hold no prefabs.
        int PrefabColumn() const noexcept { return m_prefab_column; }

        // The iteration protocol: lock around every walk over the rows.
        void Lock() noexcept { ++m_lock; }
        void Unlock()
        {
            if (--m_lock == 0) UpdateStructuralChanges();
        }
        u32 LockCount() const noexcept { return m_lock; }

        vm::instance& Pool(u32 key) noexcept { return m_pools[key]; }
        const vm::instance& Pool(u32 key) const noexcept { return m_pools[key]; }
        u32 CurrentPool() const noexcept { return m_current_pool; }
        std::span<const component::info* const> Infos() const noexcept { return {m_infos.data(), m_info_count}; }
        const tools::bits& Bits() const noexcept { return m_bits; }
        const std::string& Name() const noexcept { return m_name; }
        // A scene file names the archetypes it lists; names only label them (the guid comes
        // from the signature), so a loaded file's name replaces the one made before.
        void Rename(std::string name) { m_name = std::move(name); }
        u64 Guid() const noexcept { return m_guid; }

        // T must be a column of the archetype.
        template <typename T>
        T& GetComponent(vm::PoolDetails details) const noexcept
        {
            return m_pools[details.PoolKey].GetComponent<T>(details.PoolIndex);
        }

        template <typename T>
        T* FindComponent(vm::PoolDetails details) const noexcept
        {
            return m_pools[details.PoolKey].FindComponent<T>(details.PoolIndex);
        }

        // A new entity here with copies of the source's components; its children are cloned
        // with it, and the clone of an instance joins its prefab's instances. The global
        // index of the clone, or entity::invalid_index (logged) when any part of it could not
        // be made: then nothing of it is left behind.
        u32 CloneEntity(component::entity source);
        // A new instance of the prefab at `prefab_row` of pool 0, with instances of the
        // prefab's children as its children. Fails like CloneEntity.
        u32 InstantiatePrefab(u32 prefab_row);

        // Copies a changed component of the prefab at `prefab_row` into its instances, except
        // those that override the type. Links are never copied: they name other entities.
        template <typename T>
        void UpdatePrefabInstances(vm::PoolDetails prefab_row, const T& value)
        {
            UpdatePrefabInstances(component::info_v<T>, &value, prefab_row);
        }
        void UpdatePrefabInstances(const component::info& type, const void* value, vm::PoolDetails prefab_row);

    private:
        component::entity MoveIn(u32 global_index, const vm::move_plan* plan, const vm::column_map* columns);
        u32 CloneSubtree(u32 source_index, prefab::creation& work);
        u32 InstantiateSubtree(u32 prefab_row, prefab::creation& work);

        coordinator::instance& m_coordinator;
        std::array<vm::instance, pool_count> m_pools;
        std::array<const component::info*, vm::max_columns> m_infos{};
        u32 m_info_count = 0;
        tools::bits m_bits;
        std::string m_name = default_name;
        u64 m_guid = 0;
        // Only pool 0 ever receives rows; pool 1 exists so files and walks see two pools.
        u32 m_current_pool = 0;
        u32 m_lock = 0;
        int m_prefab_column = -1;
        std::vector<std::unique_ptr<edge>> m_edges;
        // A deletion event may delete further entities of this archetype; they join the
        // lists the running flush is draining instead of starting a flush of their own.
        bool m_flushing = false;
    };
}
