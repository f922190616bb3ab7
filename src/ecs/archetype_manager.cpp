/*
 * Creates archetypes, finds them by signature or guid, and moves entities between them when
 * component types are added or removed. Type infos from callers are exchanged for this world's own
 * records and reduced to a signature of uid bits; an archetype is built only when no existing one
 * has that signature. Creation extends the owning list, the signature list and the guid map
 * together, and the first two must keep matching indices. A change to a prefab reaches its
 * instances before the prefab itself moves, and one-type changes are remembered as edges on the
 * source archetype. The remaining functions work on the whole world: emptying it, ordering it for
 * a save, counting mappings and answering queries.
 */
#include "ecs/archetype_manager.h"
#include "platform/printable.h"

#include "components/hierarchy.h"
#include "ecs/component_manager.h"
#include "ecs/coordinator.h"
#include "ecs/prefab_link.h"

#include <algorithm>
#include <array>
#include <bit>
#include <map>
#include <unordered_set>

#include <fmt/format.h>

#include <spdlog/spdlog.h>

namespace corvane::archetype
{
    namespace
    {
        bool ByUid(const component::info* a, const component::info* b) noexcept { return a->uid < b->uid; }
        bool SameUid(const component::info* a, const component::info* b) noexcept { return a->uid == b->uid; }
    }

    // Keeps the order and the duplicates of `infos`; callers that need a set sort or build a
    // signature themselves. `infos` must not view `resolved`, which is cleared before the loop
    // reads. After a failure `resolved` holds only the records found before the refused one.
    bool manager::Resolve(std::span<const component::info* const> infos, std::vector<const component::info*>& resolved, std::string_view what) const
    {
        const component::manager& registry = m_coordinator.component_manager;
        resolved.clear();
        resolved.reserve(infos.size());
        for (const component::info* type : infos)
        {
            const component::info* own = registry.Resolve(type);
            if (!own)
            {
                spdlog::error("{} refused: component type \"{}\" is not registered", what, type ? type->name : "(null)");
                return false;
            }
            resolved.push_back(own);
        }
        return true;
    }

    // Does not look for an existing archetype with this signature; the callers here search first.
    // A second one would take over the guid entry while the signature scan went on finding the
    // first.
    instance* manager::CreateArchetype(std::span<const component::info* const> infos, const tools::bits& signature, std::string name)
    {
        std::vector<const component::info*> sorted;
        if (!Resolve(infos, sorted, fmt::format("Archetype \"{}\"", name))) return nullptr;
        // std::unique only compares neighbours, so the sort has to come first: uids 3, 0, 3 become
        // 0, 3, 3 and then 0, 3.
        std::sort(sorted.begin(), sorted.end(), ByUid);
        sorted.erase(std::unique(sorted.begin(), sorted.end(), SameUid), sorted.end());

        // Uid 0 is the entity component and the smallest uid there is, so after the sort a look at
        // the front settles whether it is present.
        if (sorted.empty() || sorted.front()->uid != 0)
        {
            spdlog::error("Archetype \"{}\" refused: every archetype needs the entity component", platform::Printable(name));
            return nullptr;
        }
        if (sorted.size() > vm::max_columns)
        {
            spdlog::error("Archetype \"{}\" refused: {} components, a pool holds at most {}", platform::Printable(name), sorted.size(), vm::max_columns);
            return nullptr;
        }
        // Lookups go by signature while the pools are laid out from the infos, so the two must
        // describe the same set. Types 0 and 3 with a signature of bits 0, 3 and 5 are refused
        // here.
        tools::bits uids;
        for (const component::info* type : sorted) uids.SetBit(type->uid);
        if (uids != signature)
        {
            spdlog::error("Archetype \"{}\" refused: its signature does not match its component types", platform::Printable(name));
            return nullptr;
        }

        // Address space runs out long before memory does (every pool is a reservation): an
        // archetype that cannot reserve its pools is refused, the world stays as it was.
        auto created = std::make_unique<instance>(m_coordinator);
        // The name is copied rather than moved in, because the refusal below still prints it.
        if (!created->Initialize(sorted, signature, name))
        {
            spdlog::error("Archetype \"{}\" refused: its pools could not reserve address space", platform::Printable(name));
            return nullptr;
        }
        // Both vectors get their room before either grows, so a failed allocation here leaves them
        // equally long. Entry k has to mean the same archetype in both.
        m_archetypes.reserve(m_archetypes.size() + 1);
        m_signatures.reserve(m_signatures.size() + 1);
        // The raw pointer stays good when the vector grows later: only the unique_ptr moves, not
        // the archetype it owns. The guid map and the edges rely on that.
        instance* made = m_archetypes.emplace_back(std::move(created)).get();
        m_signatures.push_back(signature);
        m_by_guid[made->Guid()] = made;
        return made;
    }

    instance* manager::FindArchetype(const tools::bits& signature) const noexcept
    {
        // The scan reads only the signature list and touches an archetype just for the match, at
        // the same index.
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
        std::vector<const component::info*> resolved;
        if (!Resolve(infos, resolved, "Archetype")) return nullptr;
        tools::bits signature;
        // Duplicates set the same bit twice and do no harm. An empty list gives an empty
        // signature, which no archetype has, and CreateArchetype then refuses it.
        for (const component::info* type : resolved) signature.SetBit(type->uid);
        if (instance* found = FindArchetype(signature)) return found;
        return CreateArchetype(resolved, signature, default_name);
    }

    instance* manager::GetOrCreateArchetypeFromBits(const tools::bits& signature, std::string name)
    {
        // An archetype that exists already is returned under its own name and whatever its
        // component count; `name` and the limit below matter only when a new one is made.
        if (instance* found = FindArchetype(signature)) return found;

        const component::manager& registry = m_coordinator.component_manager;
        std::vector<const component::info*> infos;
        for (u32 uid = 0; uid < tools::bits::bit_count; ++uid)
        {
            if (!signature.GetBit(uid)) continue;
            const component::info* type = registry.InfoOfUid(uid);
            if (!type)
            {
                spdlog::error("Archetype \"{}\" refused: no component type is registered for bit {}", platform::Printable(name), uid);
                return nullptr;
            }
            // Tested before the push, so exactly 32 types pass and the 33rd set bit is refused.
            if (infos.size() == max_components_from_bits)
            {
                spdlog::error("Archetype \"{}\" refused: more than {} components", platform::Printable(name), max_components_from_bits);
                return nullptr;
            }
            infos.push_back(type);
        }
        return CreateArchetype(infos, signature, std::move(name));
    }

    component::entity manager::AddOrRemoveComponents(u32 global_index, std::span<const component::info* const> adds, std::span<const component::info* const> removes)
    {
        // The common change, one registered type, goes without building lists or messages.
        if (adds.size() + removes.size() == 1)
        {
            const bool add = !adds.empty();
            // An unregistered type leaves this branch and reaches the list-building path below,
            // where Resolve fails again and logs it.
            if (const component::info* own = m_coordinator.component_manager.Resolve(add ? adds[0] : removes[0]))
            {
                // A live entity outside the prefab archetypes follows its archetype's cached edge
                // straight away; everything else takes the general path below.
                if (global_index < entity::max_entities && own->uid != 0)
                {
                    const entity::info& record = m_entities[global_index];
                    instance* current = record.archetype;
                    // Prefabs are kept out because their instances have to change first, which
                    // ChangeComponents sees to. An edge whose target is the archetype itself
                    // records a change without effect, such as adding a type that is already
                    // there.
                    if (current && !record.Validation.IsZombie() && current->PrefabColumn() < 0)
                        if (const instance::edge* cached = current->FindEdge(own->uid, add))
                            return cached->target == current ? unchanged_entity : cached->target->MoveInEntity(global_index, cached->plan);
                }
                // `one` views the local `own`, which outlives the call. The null at the end marks
                // the start of a new operation, with no entity changed yet.
                const std::span<const component::info* const> one{&own, 1};
                return ChangeComponents(global_index, add ? one : std::span<const component::info* const>{}, add ? std::span<const component::info* const>{} : one, nullptr);
            }
        }
        std::vector<const component::info*> own_adds;
        std::vector<const component::info*> own_removes;
        const std::string what = fmt::format("Components of entity {}", global_index);
        // One unregistered type refuses the whole change, before any row has moved.
        if (!Resolve(adds, own_adds, what) || !Resolve(removes, own_removes, what)) return unchanged_entity;
        return ChangeComponents(global_index, own_adds, own_removes, nullptr);
    }

    // Passes the change to the instances, then tries the cached edge, then works out the new
    // signature and finds or creates its archetype. It and ChangeInstances call each other for
    // instances that are prefabs themselves, sharing `reached` so that a loop in the links ends.
    component::entity manager::ChangeComponents(u32 global_index, std::span<const component::info* const> adds, std::span<const component::info* const> removes, std::unordered_set<u32>* reached)
    {
        if (global_index >= entity::max_entities)
        {
            spdlog::error("Components of entity {} not changed: there is no such entity", global_index);
            return unchanged_entity;
        }
        entity::info& record = m_entities[global_index];
        if (!record.archetype || record.Validation.IsZombie())
        {
            spdlog::error("Components of entity {} not changed: it is not alive", global_index);
            return unchanged_entity;
        }

        // Still the entity's archetype after the instances have changed: a prefab with instances
        // is in `reached`, so no loop can move it meanwhile, and archetypes created on the way do
        // not displace this one.
        instance& current = *record.archetype;
        // Instances change first; only archetypes holding prefabs can have any.
        if (current.PrefabColumn() >= 0) ChangeInstances(global_index, adds, removes, reached);

        // One type added or removed follows the archetype's cached edge.
        const bool single = adds.size() + removes.size() == 1 && (adds.empty() ? removes[0] : adds[0])->uid != 0;
        // AddOrRemoveComponents tries the edge too, but prefabs skip it there and instances arrive
        // through ChangeInstances, so both get their shortcut here.
        if (single)
        {
            const bool add = !adds.empty();
            const u32 uid = (add ? adds[0] : removes[0])->uid;
            if (const instance::edge* cached = current.FindEdge(uid, add))
                return cached->target == &current ? unchanged_entity : cached->target->MoveInEntity(global_index, cached->plan);
        }

        // Adds go in before removes, so a type in both lists ends up absent. Uid 0 is passed over
        // in both, since no archetype can do without the entity component. From bits 0, 2, 5,
        // adding 7 and removing 2 gives 0, 5, 7.
        tools::bits signature = current.Bits();
        for (const component::info* type : adds)
            if (type->uid != 0) signature.SetBit(type->uid);
        for (const component::info* type : removes)
            if (type->uid != 0) signature.ClearBit(type->uid);

        instance* target = FindArchetype(signature);
        if (!target)
        {
            // The new archetype gets the current types that survive the removal plus the adds that
            // do. A type that is present and added again lands here twice; CreateArchetype drops
            // the duplicate.
            std::vector<const component::info*> infos;
            for (const component::info* type : current.Infos())
                if (signature.GetBit(type->uid)) infos.push_back(type);
            for (const component::info* type : adds)
                if (signature.GetBit(type->uid)) infos.push_back(type);
            target = CreateArchetype(infos, signature, current.Name());
            if (!target) return unchanged_entity;
        }
        if (single)
        {
            const bool add = !adds.empty();
            // The edge is stored even when the target is the current archetype, so a repeat
            // without effect is answered at once. A refused creation returned earlier and leaves
            // no edge, so the next attempt tries again.
            const instance::edge& made = current.AddEdge((add ? adds[0] : removes[0])->uid, add, *target);
            return target == &current ? unchanged_entity : target->MoveInEntity(global_index, made.plan);
        }
        if (target == &current) return unchanged_entity;
        // An edge stands for a single uid, so a change of several types has no plan to pass and
        // searches by signature each time.
        return target->MoveInEntity(global_index);
    }

    // Changes only the instances; the prefab stays in its archetype.
    void manager::AddOrRemovePrefabInstanceComponents(entity::info& record, std::span<const component::info* const> adds, std::span<const component::info* const> removes)
    {
        std::vector<const component::info*> own_adds;
        std::vector<const component::info*> own_removes;
        if (!Resolve(adds, own_adds, "Components of prefab instances") || !Resolve(removes, own_removes, "Components of prefab instances")) return;
        // The index comes from the record's position in the table, so `record` must be the table's
        // own element and not a copy.
        const u32 global_index = static_cast<u32>(&record - &m_entities[0]);
        ChangeInstances(global_index, own_adds, own_removes, nullptr);
    }

    void manager::ChangeInstances(u32 prefab_index, std::span<const component::info* const> adds, std::span<const component::info* const> removes, std::unordered_set<u32>* reached)
    {
        const entity::info& record = m_entities[prefab_index];
        if (!record.archetype || record.archetype->PrefabColumn() < 0) return;
        const ::prefab* source = record.archetype->FindComponent<::prefab>(record.PoolDetails);
        if (!source || source->PrefabInstancesGID.empty()) return;

        // Files restore instance sets unchecked, so they may loop back to the prefab or to each
        // other: every entity is changed once per operation. Only prefabs with instances pay
        // for the set.
        std::unordered_set<u32> own_reached;
        // Only the outermost call starts a set, and it enters the prefab first so that a link back
        // to it is not followed. In nested calls the caller has already entered this entity.
        if (!reached)
        {
            reached = &own_reached;
            reached->insert(prefab_index);
        }

        // Walk a copy: the set lives in a pool row and the moves below change pools.
        const std::unordered_set<u32> instances = source->PrefabInstancesGID;
        for (const u32 instance_index : instances)
        {
            ::reference_prefab* link = prefab::FollowLinkTo<::reference_prefab>(m_entities, instance_index);
            if (!link) continue;
            // The insert tests and marks in one step, before the change is made, so the nested
            // calls already see the mark. If prefab 4 lists 9 and 9 lists 4, then 9 is changed
            // once and the way back to 4 stops here.
            if (!reached->insert(instance_index).second)
            {
                spdlog::warn("Prefab instance {} changed once: it is listed again (the instance links of entity {} loop)", instance_index, prefab_index);
                continue;
            }
            // An override of a type the instance no longer has means nothing.
            for (const component::info* type : removes)
                if (!link->ModifiedComponents.empty()) link->ModifiedComponents.erase(type->guid);
            // `link` points into the instance's row, so the overrides are dropped before this
            // call; the move may leave the pointer stale.
            ChangeComponents(instance_index, adds, removes, reached);
        }
    }

    void manager::DestroyAllEntities()
    {
        // A deletion may move entities into archetypes already walked (a deleted prefab's
        // instances become ordinary entities), so walk again until a pass finds every pool
        // empty or nothing more can go.
        bool again = true;
        while (again)
        {
            again = false;
            // Iterate by index: a deletion event may create archetypes.
            for (std::size_t k = 0; k < m_archetypes.size(); ++k)
            {
                // The reference survives a deletion event that creates archetypes, since the
                // vector holds pointers and growing it leaves the objects in place.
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
                    if (pool.HasPlainDeletion() && !pool.HasPendingChanges())
                    {
                        // No events and no destructors: the rows go in one sweep, their
                        // records freed in the order one-by-one deletion would free them.
                        pool.ClearPlainRows([&](u32 global_index) { m_entities.FreeRecord(global_index); });
                        continue;
                    }
                    // Always the current last row: deleting a parent may take its children
                    // out of this pool too, so a count read up front would run past the end.
                    // The pool's memory goes back once, when it is empty.
                    pool.PauseShrinking(true);
                    while (pool.RowCount() > 0)
                    {
                        // Read anew each time because one deletion can take several rows: with 10
                        // rows, deleting a parent in row 9 and its two children leaves 7, and row
                        // 6 is next.
                        const u32 rows = pool.RowCount();
                        archetype.DeleteEntity(pool.EntityAt(rows - 1).GlobalIndex);
                        // A count that did not fall means the row was only marked. Without the
                        // break the loop would pick the same last row forever.
                        if (pool.RowCount() >= rows) break; // already pending in a flush under way
                        // Only rows removed here ask for another pass. Locked pools merely mark
                        // theirs and do not ask, or the outer loop would never end while a lock is
                        // held.
                        again = true;
                    }
                    pool.PauseShrinking(false);
                }
            }
        }
    }

    std::vector<const instance*> manager::SavingOrder() const
    {
        std::vector<const instance*> order;
        order.reserve(m_archetypes.size());
        // Shared by both loops, so an archetype takes its first place and no other. Created as 1,
        // 2, 3 and listed as 3, 1, 3, they come out as 3, 1, 2.
        std::unordered_set<const instance*> placed;
        for (const instance* listed : m_listed)
            if (placed.insert(listed).second) order.push_back(listed);
        for (const auto& archetype : m_archetypes)
            if (placed.insert(archetype.get()).second) order.push_back(archetype.get());
        return order;
    }

    void manager::ReleaseUnusedPages() noexcept
    {
        for (const auto& archetype : m_archetypes)
            for (u32 key = 0; key < pool_count; ++key) archetype->Pool(key).ReleaseUnusedPages();
    }

    u64 manager::MappingsAfterLoad(std::span<const planned_archetype> planned, bool emptied) const
    {
        // One entry a signature: a file may list an archetype more than once.
        std::map<std::array<u64, 4>, bool> rows_by_signature;
        // Pool 0 speaks for the archetype because it is the only one that receives rows. With
        // `emptied` the existing archetypes still count, but as holding none.
        for (const auto& archetype : m_archetypes)
            rows_by_signature[archetype->Bits().words] = !emptied && archetype->Pool(0).RowCount() != 0;
        // A signature not in the map yet starts as false. The |= keeps a true from an existing
        // archetype or an earlier listing, where a plain assignment would let a later listing
        // without rows erase it.
        for (const planned_archetype& plan : planned) rows_by_signature[plan.signature.words] |= plan.has_rows;

        u64 mappings = 0;
        for (const auto& [words, has_rows] : rows_by_signature)
        {
            // Each set bit is one component type and so one column: bits 0, 3 and 5 make 3
            // columns.
            u32 columns = 0;
            for (const u64 word : words) columns += static_cast<u32>(std::popcount(word));
            // The first term is pool 0, the second the remaining pools, which are counted as
            // empty.
            mappings += vm::PoolMappings(columns, has_rows) + vm::PoolMappings(columns, false) * (pool_count - 1);
        }
        return mappings;
    }

    std::vector<instance*> manager::Search(const query::instance& query) const
    {
        std::vector<instance*> found;
        // The result is a snapshot: an archetype that gains its first row or loses its last one
        // afterwards is not reflected in it.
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
        // A type that is not registered shows up as null, so one search covers the whole list and
        // refuses before an archetype is made.
        if (std::find(infos.begin(), infos.end(), nullptr) != infos.end())
        {
            spdlog::error("No blank prefab created: the entity, prefab, name and transform components must be registered");
            return std::nullopt;
        }
        // The first call makes the archetype and later ones find it by signature. The order of the
        // array does not matter, as CreateArchetype sorts by uid.
        instance* archetype = GetOrCreateArchetype(infos);
        if (!archetype) return std::nullopt;
        return archetype->CreateEntity();
    }

    std::optional<query::instance> manager::RayQuery() const
    {
        const component::manager& registry = m_coordinator.component_manager;
        const component::info* transform = registry.FindInfo(transform_guid);
        const component::info* boundingbox = registry.FindInfo(boundingbox_guid);
        // Without both types registered no entity could match, so there is no query and ForEach
        // makes no calls.
        if (!transform || !boundingbox) return std::nullopt;

        query::instance query;
        // ForEach turns the column lookups for transform and boundingbox straight into indices,
        // which holds only because all_of demands both types.
        query.all_of.SetBit(0);
        query.all_of.SetBit(transform->uid);
        query.all_of.SetBit(boundingbox->uid);
        // An unregistered prefab type is no failure: no archetype can contain it, so there is
        // nothing to exclude.
        if (const component::info* prefab = registry.FindInfo(prefab_guid)) query.none_of.SetBit(prefab->uid);
        return query;
    }
}
