/*
 * Copies an entity, or makes an instance of a prefab, together with the children below it.
 * CloneEntity and InstantiatePrefab check the source and start a creation record; CloneSubtree and
 * InstantiateSubtree then make one entity and hand its source's children to LinkNewChildren, which
 * calls back into the same kind of function on the child's own archetype. The whole recursion
 * shares that one record, and a failure is passed up as invalid_index without cleaning up on the
 * way. Only the two entry points call TakeBack, so whoever starts a subtree function directly must
 * do the same.
 */
#include "components/hierarchy.h"
#include "platform/printable.h"
#include "ecs/archetype.h"
#include "ecs/coordinator.h"
#include "ecs/prefab_link.h"

#include <optional>
#include <unordered_set>
#include <vector>

#include <spdlog/spdlog.h>

namespace corvane::prefab
{
    // One clone or instancing operation: every entity it has made, so that a failure part-way
    // can take them all back, and every source it has reached, so that links which loop or
    // share a child end instead of recursing forever.
    struct creation
    {
        // Holds indices of sources, not of the new entities. The entry point adds its own source
        // before recursing: if A lists B and B lists A, the visit to B finds A here and stops.
        std::unordered_set<u32> reached;
        // In order of making, so an entity stands before its descendants; TakeBack relies on this.
        std::vector<u32> created;
    };
}

namespace corvane::archetype
{
    namespace
    {
        // Cloning takes any child, but instancing needs one that is itself a prefab, because
        // InstantiateSubtree registers the new instance in that child's prefab component.
        enum class children_kind : u8 { any, prefabs };

        // Gives the new entity one new child per child of the source, made by `make_child`.
        // False when a child could not be made; links that lead nowhere are left out.
        template <typename MakeChild>
        bool LinkNewChildren(entity::table& entities, u32 source_index, u32 new_index, children_kind kind, prefab::creation& work, MakeChild&& make_child)
        {
            const entity::info& source = entities[source_index];
            const ::parent* links = source.archetype->FindComponent<::parent>(source.PoolDetails);
            if (!links) return true;

            // New rows are only appended while this runs, so the source's set stays where it is.
            for (const u32 child_index : links->ChildrenGID)
            {
                entity::info* child_record = prefab::FollowLink(entities, child_index);
                // The child component is required because ParentGID is written below without a
                // null check. Cloning keeps the archetype, and instancing changes only the prefab
                // and reference_prefab bits, so the entity made has the component too.
                const bool usable = child_record && child_record->archetype->FindComponent<::child>(child_record->PoolDetails) &&
                                    (kind == children_kind::any || child_record->archetype->FindComponent<::prefab>(child_record->PoolDetails));
                if (!usable)
                {
                    spdlog::warn("Child {} of entity {} left out: it is not a live child{}", child_index, source_index, kind == children_kind::prefabs ? " prefab" : " entity");
                    continue;
                }
                // Marked before the recursion, so that a descendant linking back is caught. A
                // child listed by two parents is made once, under the one reached first.
                if (!work.reached.insert(child_index).second)
                {
                    spdlog::error("Child {} of entity {} left out: it was reached before, the parent links loop", child_index, source_index);
                    continue;
                }

                const u32 made = make_child(*child_record, child_index);
                // Siblings already made stay linked for now: they are in work.created, and the
                // entry point takes them back.
                if (made == entity::invalid_index) return false;
                const entity::info& made_record = entities[made];
                // Replaces the invalid_index that Unparent left, and the insert below sets the
                // other end of the link.
                made_record.archetype->GetComponent<::child>(made_record.PoolDetails).ParentGID = new_index;
                const entity::info& new_record = entities[new_index];
                new_record.archetype->GetComponent<::parent>(new_record.PoolDetails).ChildrenGID.insert(made);
            }
            return true;
        }

        // Until a parent claims it, a new child names no parent rather than whatever its row held.
        void Unparent(archetype::instance& archetype, vm::PoolDetails at)
        {
            if (::child* link = archetype.FindComponent<::child>(at)) link->ParentGID = entity::invalid_index;
        }

        // Deletes what a failed operation made, children first, and unlinks it from its prefabs
        // itself: the world may run without the deletion subscribers.
        void TakeBack(entity::table& entities, const prefab::creation& work)
        {
            // If a root was made first, then child 1 and child 2, they are deleted as child 2,
            // child 1, root.
            for (auto made = work.created.rbegin(); made != work.created.rend(); ++made)
            {
                entity::info* record = prefab::FollowLink(entities, *made);
                if (!record) continue;
                // The prefab is followed even while it is being deleted, so its set keeps no index
                // of a removed entity. Erasing an index that was never inserted does nothing,
                // which covers an entity whose making failed before it was registered.
                if (const ::reference_prefab* instance = record->archetype->FindComponent<::reference_prefab>(record->PoolDetails))
                    if (::prefab* source = prefab::FollowLinkTo<::prefab>(entities, instance->PrefabGID, prefab::zombies::follow))
                        source->PrefabInstancesGID.erase(*made);
                record->archetype->DeleteEntity(*made);
            }
        }
    }

    // The source must belong to this archetype, since the clone is created here and its components
    // are reached through this archetype's pools. Children may belong to others. Returns the
    // clone's global index, or invalid_index once a partial subtree has been taken back.
    u32 instance::CloneEntity(component::entity source)
    {
        entity::table& entities = m_coordinator.archetype_manager.Entities();
        const entity::info* record = prefab::FollowLink(entities, source.GlobalIndex);
        if (!record || record->archetype != this)
        {
            spdlog::error("Entity {} not cloned: it is not a live entity of \"{}\"", source.GlobalIndex, platform::Printable(m_name));
            return entity::invalid_index;
        }

        prefab::creation work;
        work.reached.insert(source.GlobalIndex);
        const u32 clone = CloneSubtree(source.GlobalIndex, work);
        if (clone == entity::invalid_index)
        {
            spdlog::error("Entity {} not cloned: the {} entities made for it are taken back", source.GlobalIndex, work.created.size());
            TakeBack(entities, work);
            return entity::invalid_index;
        }

        // A child cloned on its own becomes a sibling of its source, so that both ends of the
        // link agree and the clone follows the same parent.
        if (const ::child* link = FindComponent<::child>(record->PoolDetails))
        {
            // Reached only when the whole subtree was made, so TakeBack has no outside parent to
            // repair. If the parent link is stale, the clone keeps the invalid_index set by
            // Unparent.
            if (::parent* shared = prefab::FollowLinkTo<::parent>(entities, link->ParentGID))
            {
                shared->ChildrenGID.insert(clone);
                GetComponent<::child>(entities[clone].PoolDetails).ParentGID = link->ParentGID;
            }
        }
        return clone;
    }

    // Makes one entity in this archetype, then its children depth first. On failure it leaves
    // everything in work for the entry point.
    u32 instance::CloneSubtree(u32 source_index, prefab::creation& work)
    {
        entity::table& entities = m_coordinator.archetype_manager.Entities();
        const vm::PoolDetails source = entities[source_index].PoolDetails;
        const std::optional<component::entity> created = CreateEntity();
        if (!created) return entity::invalid_index;
        const u32 clone = created->GlobalIndex;
        // Recorded straight after creation, so that no later return can leave the entity out of
        // the clean-up.
        work.created.push_back(clone);

        const vm::PoolDetails at = entities[clone].PoolDetails;
        // CloneComponents takes two rows of a single pool, so it runs only when both entities are
        // in the same one.
        if (source.PoolKey == at.PoolKey) m_pools[at.PoolKey].CloneComponents(at.PoolIndex, source.PoolIndex);
        // Has to follow the copy, which could otherwise put the source's ParentGID back.
        Unparent(*this, at);

        const bool children_made = LinkNewChildren(entities, source_index, clone, children_kind::any, work,
                                                   [&work](entity::info& child, u32 child_index) { return child.archetype->CloneSubtree(child_index, work); });
        if (!children_made) return entity::invalid_index;

        // A clone of a prefab instance is an instance of the same prefab: joining the set lets
        // UpdatePrefabInstances reach it.
        if (const ::reference_prefab* instance = FindComponent<::reference_prefab>(at))
            if (::prefab* source_prefab = prefab::FollowLinkTo<::prefab>(entities, instance->PrefabGID))
                source_prefab->PrefabInstancesGID.insert(clone);
        return clone;
    }

    // The row is one of pool 0. Unlike CloneEntity, nothing here attaches the root to a parent, so
    // the instance starts without one even when the prefab has one.
    u32 instance::InstantiatePrefab(u32 prefab_row)
    {
        const vm::instance& pool = m_pools[0];
        // The bound comes first so that EntityAt is asked only about existing rows: with 3 rows,
        // row 3 is turned away before it is read.
        if (prefab_row >= pool.RowCount() || pool.EntityAt(prefab_row).validation.IsZombie() || pool.FindColumn(prefab_guid) < 0)
        {
            spdlog::error("No instance made: row {} of \"{}\" holds no live prefab", prefab_row, platform::Printable(m_name));
            return entity::invalid_index;
        }

        const u32 prefab_index = pool.EntityAt(prefab_row).GlobalIndex;
        prefab::creation work;
        work.reached.insert(prefab_index);
        const u32 made = InstantiateSubtree(prefab_row, work);
        if (made == entity::invalid_index)
        {
            spdlog::error("No instance of prefab {} made: the {} entities made for it are taken back", prefab_index, work.created.size());
            TakeBack(m_coordinator.archetype_manager.Entities(), work);
            return entity::invalid_index;
        }
        return made;
    }

    // Each nested prefab comes through here on its own archetype with its own row of pool 0, so a
    // child instance refers to its child prefab and not to the root one.
    u32 instance::InstantiateSubtree(u32 prefab_row, prefab::creation& work)
    {
        const component::manager& registry = m_coordinator.component_manager;
        const component::info* prefab_type = registry.FindInfo(prefab_guid);
        const component::info* instance_type = registry.FindInfo(vm::reference_prefab_guid);
        if (!prefab_type || !instance_type)
        {
            spdlog::error("No instance of \"{}\" made: the prefab and reference prefab components are not registered", platform::Printable(m_name));
            return entity::invalid_index;
        }
        // If prefab were bit 3 and reference_prefab bit 7, a signature of bits 1, 3 and 5 would
        // become 1, 5 and 7. Without the prefab bit, the target is a different archetype from the
        // prefab's.
        tools::bits signature = m_bits;
        signature.ClearBit(prefab_type->uid);
        signature.SetBit(instance_type->uid);
        instance* target = m_coordinator.GetOrCreateArchetypeFromBits(signature, m_name);
        if (!target) return entity::invalid_index;

        const std::optional<component::entity> created = target->CreateEntity();
        if (!created) return entity::invalid_index;
        const u32 made = created->GlobalIndex;
        work.created.push_back(made);

        entity::table& entities = m_coordinator.archetype_manager.Entities();
        vm::instance& prefab_pool = m_pools[0];
        const u32 prefab_index = prefab_pool.EntityAt(prefab_row).GlobalIndex;
        const vm::PoolDetails at = entities[made].PoolDetails;
        target->m_pools[at.PoolKey].CloneFromPrefab(at.PoolIndex, prefab_row, prefab_pool);
        // Written after the copy, so this link stands whatever the copy put in the row.
        target->GetComponent<::reference_prefab>(at).PrefabGID = prefab_index;
        Unparent(*target, at);

        const bool children_made = LinkNewChildren(entities, prefab_index, made, children_kind::prefabs, work,
                                                   [&work](entity::info& child, u32) { return child.archetype->InstantiateSubtree(child.PoolDetails.PoolIndex, work); });
        if (!children_made) return entity::invalid_index;

        // Comes last, when the children have already joined the sets of their own prefabs; that is
        // why TakeBack unlinks entity by entity.
        prefab_pool.GetComponent<::prefab>(prefab_row).PrefabInstancesGID.insert(made);
        return made;
    }
}
