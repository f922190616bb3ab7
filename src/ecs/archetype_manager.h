#pragma once
#include "ecs/archetype.h"
#include "ecs/bits.h"
#include "ecs/entity_table.h"
#include "ecs/fwd.h"
#include "ecs/query.h"
#include "ecs/types.h"

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

struct transform;
struct boundingbox;

namespace corvane::archetype
{
    // An archetype built from a bare signature takes at most this many components.
    constexpr u32 max_components_from_bits = 32;

    // Guids of the component types the world-level operations below are defined over.
    constexpr u64 prefab_guid = 0x8b8da2bc2e945485;
    constexpr u64 name_guid = 0xe3d10bd6bb920bba;
    constexpr u64 transform_guid = 0xec09cf0448c621a5;
    constexpr u64 boundingbox_guid = 0x323423b3e185542b;

    // Owns every archetype and the entity table. Archetypes live until the world is torn
    // down; deleting every entity empties them but keeps their names and guids.
    class manager
    {
    public:
        explicit manager(coordinator::instance& world) noexcept : m_coordinator(world) {}
        manager(const manager&) = delete;
        manager& operator=(const manager&) = delete;

        void ThreadFreeList() noexcept { m_entities.ThreadFreeList(); }
        entity::table& Entities() noexcept { return m_entities; }
        const entity::table& Entities() const noexcept { return m_entities; }

        // Infos in any order; duplicates are dropped. Null (logged) when an info is not
        // registered, the entity component is missing, there are more than a pool's
        // columns, or `signature` is not the set of their uids.
        instance* CreateArchetype(std::span<const component::info* const> infos, const tools::bits& signature, std::string name);
        instance* GetOrCreateArchetype(std::span<const component::info* const> infos);
        // Null (logged) when the signature has more than 32 components or a bit no
        // registered type has.
        instance* GetOrCreateArchetypeFromBits(const tools::bits& signature, std::string name);
        instance* FindArchetype(const tools::bits& signature) const noexcept;
        instance* FindArchetype(u64 guid) const noexcept;

        // The entity's entity component at its new row, or {invalid, 0} when nothing moved:
        // the signature did not change, or the move was refused (logged).
        component::entity AddOrRemoveComponents(u32 global_index, std::span<const component::info* const> adds, std::span<const component::info* const> removes);
        // Carries the same change to every live instance of a prefab, and drops the removed
        // types from their overrides. Nothing for an entity that is not a prefab.
        void AddOrRemovePrefabInstanceComponents(entity::info& record, std::span<const component::info* const> adds, std::span<const component::info* const> removes);

        void DestroyAllEntities();

        // Archetypes matching the query with at least one row, in creation order.
        std::vector<instance*> Search(const query::instance& query) const;

        // An entity in the archetype of {entity, prefab, name, transform}; nothing (logged)
        // when those types are not registered or no record or row is left.
        std::optional<component::entity> CreateBlankPrefab();

        // Calls fn(entity, transform, boundingbox) for each listed live entity that has all
        // three and is not a prefab, with its archetype locked around the call.
        template <typename F>
        void ForEach(std::span<const u32> global_indices, F&& fn);

        const std::vector<std::unique_ptr<instance>>& Archetypes() const noexcept { return m_archetypes; }

    private:
        // Bit of a registered type; false when the info has no registered uid.
        static bool IsRegistered(const component::info* type) noexcept;
        std::optional<query::instance> RayQuery() const;

        coordinator::instance& m_coordinator;
        // Declared first so the archetypes, whose pools point into it, go before it.
        entity::table m_entities;
        std::vector<std::unique_ptr<instance>> m_archetypes;
        std::unordered_map<u64, instance*> m_by_guid;
        // Entry k is archetype k's signature: lookups scan this instead of the archetypes.
        std::vector<tools::bits> m_signatures;
    };

    template <typename F>
    void manager::ForEach(std::span<const u32> global_indices, F&& fn)
    {
        const std::optional<query::instance> query = RayQuery();
        if (!query) return;
        for (const u32 global_index : global_indices)
        {
            const entity::info& record = m_entities[global_index];
            instance* archetype = record.archetype;
            if (!archetype || !query->Matches(archetype->Bits())) continue;

            archetype->Lock();
            const vm::instance& pool = archetype->Pool(record.PoolDetails.PoolKey);
            const u32 row = record.PoolDetails.PoolIndex;
            fn(pool.EntityAt(row),
               *static_cast<::transform*>(pool.ElementAt(static_cast<u32>(pool.FindColumn(transform_guid)), row)),
               *static_cast<::boundingbox*>(pool.ElementAt(static_cast<u32>(pool.FindColumn(boundingbox_guid)), row)));
            archetype->Unlock();
        }
    }
}
