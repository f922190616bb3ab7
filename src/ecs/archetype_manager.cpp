#include "ecs/archetype_manager.h"

#include "components/hierarchy.h"
#include "ecs/component_manager.h"
#include "ecs/coordinator.h"
#include "ecs/prefab_link.h"

#include <algorithm>

#include <spdlog/spdlog.h>

namespace corvane::archetype
{
    namespace
    {
        bool ByUid(const component::info* a, const component::info* b) noexcept { return a->uid < b->uid; }
        bool SameUid(const component::info* a, const component::info* b) noexcept { return a->uid == b->uid; }
    }

    bool manager::IsRegistered(const component::info* type) noexcept
    {
        return type && type->uid < component::max_types;
    }

    instance* manager::CreateArchetype(std::span<const component::info* const> infos, const tools::bits& signature, std::string name)
    {
        std::vector<const component::info*> sorted(infos.begin(), infos.end());
        for (const component::info* type : sorted)
        {
            if (!IsRegistered(type))
            {
                spdlog::error("Archetype \"{}\" refused: component type \"{}\" is not registered", name, type ? type->name : "(null)");
                return nullptr;
            }
        }
        std::sort(sorted.begin(), sorted.end(), ByUid);
        sorted.erase(std::unique(sorted.begin(), sorted.end(), SameUid), sorted.end());

        if (sorted.empty() || sorted.front()->uid != 0)
        {
            spdlog::error("Archetype \"{}\" refused: every archetype needs the entity component", name);
            return nullptr;
        }
        if (sorted.size() > vm::max_columns)
        {
            spdlog::error("Archetype \"{}\" refused: {} components, a pool holds at most {}", name, sorted.size(), vm::max_columns);
            return nullptr;
        }
        tools::bits uids;
        for (const component::info* type : sorted) uids.SetBit(type->uid);
        if (uids != signature)
        {
            spdlog::error("Archetype \"{}\" refused: its signature does not match its component types", name);
            return nullptr;
        }

        auto& created = m_archetypes.emplace_back(std::make_unique<instance>(m_coordinator));
        m_signatures.push_back(signature);
        created->Initialize(sorted, signature, std::move(name));
        m_by_guid[created->Guid()] = created.get();
        return created.get();
    }

    instance* manager::FindArchetype(const tools::bits& signature) const noexcept
    {
        for (std::size_t k = 0; k < m_signatures.size(); ++k)
            if (m_signatures[k] == signature) return m_archetypes[k].get();
        return nullptr;
    }

    instance* manager::FindArchetype(u64 guid) const noexcept
    {
        auto found = m_by_guid.find(guid);
        return found == m_by_guid.end() ? nullptr : found->second;
    }

    instance* manager::GetOrCreateArchetype(std::span<const component::info* const> infos)
    {
        tools::bits signature;
        for (const component::info* type : infos)
        {
            if (!IsRegistered(type))
            {
                spdlog::error("Archetype refused: component type \"{}\" is not registered", type ? type->name : "(null)");
                return nullptr;
            }
            signature.SetBit(type->uid);
        }
        if (instance* found = FindArchetype(signature)) return found;
        return CreateArchetype(infos, signature, default_name);
    }

    instance* manager::GetOrCreateArchetypeFromBits(const tools::bits& signature, std::string name)
    {
        if (instance* found = FindArchetype(signature)) return found;

        const component::manager& registry = m_coordinator.component_manager;
        std::vector<const component::info*> infos;
        for (u32 uid = 0; uid < tools::bits::bit_count; ++uid)
        {
            if (!signature.GetBit(uid)) continue;
            const component::info* type = registry.InfoOfUid(uid);
            if (!type)
            {
                spdlog::error("Archetype \"{}\" refused: no component type is registered for bit {}", name, uid);
                return nullptr;
            }
            if (infos.size() == max_components_from_bits)
            {
                spdlog::error("Archetype \"{}\" refused: more than {} components", name, max_components_from_bits);
                return nullptr;
            }
            infos.push_back(type);
        }
        return CreateArchetype(infos, signature, std::move(name));
    }

    component::entity manager::AddOrRemoveComponents(u32 global_index, std::span<const component::info* const> adds, std::span<const component::info* const> removes)
    {
        constexpr component::entity unchanged{entity::invalid_index, {0}};
        entity::info& record = m_entities[global_index];
        if (!record.archetype || record.Validation.IsZombie())
        {
            spdlog::error("Components of entity {} not changed: it is not alive", global_index);
            return unchanged;
        }
        for (const std::span<const component::info* const> list : {adds, removes})
        {
            for (const component::info* type : list)
            {
                if (!IsRegistered(type))
                {
                    spdlog::error("Components of entity {} not changed: component type \"{}\" is not registered", global_index, type ? type->name : "(null)");
                    return unchanged;
                }
            }
        }

        instance& current = *record.archetype;
        tools::bits signature = current.Bits();
        for (const component::info* type : adds)
            if (type->uid != 0) signature.SetBit(type->uid);
        for (const component::info* type : removes)
            if (type->uid != 0) signature.ClearBit(type->uid);

        instance* target = FindArchetype(signature);
        AddOrRemovePrefabInstanceComponents(record, adds, removes);
        if (target == &current) return unchanged;

        if (!target)
        {
            std::vector<const component::info*> infos;
            for (const component::info* type : current.Infos())
                if (signature.GetBit(type->uid)) infos.push_back(type);
            for (const component::info* type : adds)
                if (signature.GetBit(type->uid)) infos.push_back(type);
            target = CreateArchetype(infos, signature, current.Name());
            if (!target) return unchanged;
        }
        return target->MoveInEntity(global_index);
    }

    void manager::AddOrRemovePrefabInstanceComponents(entity::info& record, std::span<const component::info* const> adds, std::span<const component::info* const> removes)
    {
        if (!record.archetype) return;
        const ::prefab* source = record.archetype->FindComponent<::prefab>(record.PoolDetails);
        if (!source || source->PrefabInstancesGID.empty()) return;

        // Walk a copy: the set lives in a pool row and the moves below change pools.
        const std::unordered_set<u32> instances = source->PrefabInstancesGID;
        for (const u32 instance_index : instances)
        {
            ::reference_prefab* link = prefab::FollowLinkTo<::reference_prefab>(m_entities, instance_index);
            if (!link) continue;
            // An override of a type the instance no longer has means nothing.
            for (const component::info* type : removes)
                if (!link->ModifiedComponents.empty()) link->ModifiedComponents.erase(type->guid);
            AddOrRemoveComponents(instance_index, adds, removes);
        }
    }

    void manager::DestroyAllEntities()
    {
        // Iterate by index: a deletion event may create archetypes.
        for (std::size_t k = 0; k < m_archetypes.size(); ++k)
        {
            instance& archetype = *m_archetypes[k];
            for (u32 key = 0; key < pool_count; ++key)
            {
                vm::instance& pool = archetype.Pool(key);
                if (archetype.LockCount() != 0)
                {
                    // Nothing can go yet; mark every row so the last unlock removes them.
                    for (u32 row = pool.RowCount(); row-- > 0;)
                        archetype.DeleteEntity(pool.EntityAt(row).GlobalIndex);
                    continue;
                }
                // Always the current last row: deleting a parent may take its children
                // out of this pool too, so a count read up front would run past the end.
                while (pool.RowCount() > 0)
                {
                    const u32 rows = pool.RowCount();
                    archetype.DeleteEntity(pool.EntityAt(rows - 1).GlobalIndex);
                    if (pool.RowCount() >= rows) break; // already pending in a flush under way
                }
            }
        }
    }

    std::vector<instance*> manager::Search(const query::instance& query) const
    {
        std::vector<instance*> found;
        for (std::size_t k = 0; k < m_signatures.size(); ++k)
            if (query.Matches(m_signatures[k]) && m_archetypes[k]->Pool(0).RowCount() > 0)
                found.push_back(m_archetypes[k].get());
        return found;
    }

    std::optional<component::entity> manager::CreateBlankPrefab()
    {
        const component::manager& registry = m_coordinator.component_manager;
        const std::array<const component::info*, 4> infos{
            registry.FindInfo(component::entity::typedef_v.guid),
            registry.FindInfo(prefab_guid),
            registry.FindInfo(name_guid),
            registry.FindInfo(transform_guid),
        };
        if (std::find(infos.begin(), infos.end(), nullptr) != infos.end())
        {
            spdlog::error("No blank prefab created: the entity, prefab, name and transform components must be registered");
            return std::nullopt;
        }
        instance* archetype = GetOrCreateArchetype(infos);
        if (!archetype) return std::nullopt;
        return archetype->CreateEntity();
    }

    std::optional<query::instance> manager::RayQuery() const
    {
        const component::manager& registry = m_coordinator.component_manager;
        const component::info* transform = registry.FindInfo(transform_guid);
        const component::info* boundingbox = registry.FindInfo(boundingbox_guid);
        if (!transform || !boundingbox) return std::nullopt;

        query::instance query;
        query.all_of.SetBit(0);
        query.all_of.SetBit(transform->uid);
        query.all_of.SetBit(boundingbox->uid);
        if (const component::info* prefab = registry.FindInfo(prefab_guid)) query.none_of.SetBit(prefab->uid);
        return query;
    }
}
