#pragma once
#include "ecs/archetype.h"
#include "ecs/bits.h"
#include "ecs/entity_table.h"
#include "ecs/fwd.h"
#include "ecs/known_components.h"
#include "ecs/query.h"
#include "ecs/types.h"

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

struct transform;
struct boundingbox;

namespace corvane::archetype
{
    // What AddOrRemoveComponents answers when nothing moved.
    constexpr component::entity unchanged_entity{entity::invalid_index, {0}};

    // An archetype built from a bare signature takes at most this many components.
    constexpr u32 max_components_from_bits = 32;

    // An archetype a load would make or fill.
    struct planned_archetype
    {
        tools::bits signature;
        bool has_rows = false;
    };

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

        // Deletes every entity. The pools keep their committed pages for whatever is made next
        // (a scene load refills them at once); ReleaseUnusedPages gives them back.
        void DestroyAllEntities();
        // Gives back every page above the live rows of every pool; the scene change does it.
        void ReleaseUnusedPages() noexcept;

        // Memory mappings the pools would take once the planned archetypes exist and hold rows,
        // beside every archetype there is (emptied first when `emptied`). See vm::PoolMappings.
        u64 MappingsAfterLoad(std::span<const planned_archetype> planned, bool emptied) const;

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

        // The order the last scene file loaded listed its archetypes in. Archetypes outlive
        // scenes, so creation order follows whichever scene came first; a save that lists the
        // loaded scene's archetypes as its file did, and only then those made since (in creation
        // order), writes a scene saved unchanged back byte for byte.
        void SetListedOrder(std::vector<const instance*> listed) { m_listed = std::move(listed); }
        std::vector<const instance*> SavingOrder() const;

    private:
        // This world's records of `infos`; false (logged, naming `what`) when one is not registered.
        bool Resolve(std::span<const component::info* const> infos, std::vector<const component::info*>& resolved, std::string_view what) const;
        // `adds` and `removes` are this world's records. `reached` holds the entities this
        // operation has changed already; null until a prefab with instances needs it.
        component::entity ChangeComponents(u32 global_index, std::span<const component::info* const> adds, std::span<const component::info* const> removes, std::unordered_set<u32>* reached);
        void ChangeInstances(u32 prefab_index, std::span<const component::info* const> adds, std::span<const component::info* const> removes, std::unordered_set<u32>* reached);
        std::optional<query::instance> RayQuery() const;

        coordinator::instance& m_coordinator;
        // Declared first so the archetypes, whose pools point into it, go before it.
        entity::table m_entities;
        std::vector<std::unique_ptr<instance>> m_archetypes;
        std::unordered_map<u64, instance*> m_by_guid;
        // Entry k is archetype k's signature: lookups scan this instead of the archetypes.
        std::vector<tools::bits> m_signatures;
        std::vector<const instance*> m_listed;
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
