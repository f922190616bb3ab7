/*
 * Looks up, changes, clones and deletes entities by global index while keeping their links in
 * step. A hierarchy link has two ends, ChildrenGID in the parent and ParentGID in the child; a
 * prefab link likewise has PrefabInstancesGID and PrefabGID. Lookups go through LiveRecord, so a
 * stale index gives null or an empty result. Adding or removing a component can move rows, so the
 * functions here look components up again afterwards and loop over copies of the link sets.
 */
#include "editor/entity_edits.h"

#include "components/core.h"
#include "components/hierarchy.h"
#include "ecs/component_manager.h"

#include <array>
#include <cstring>
#include <unordered_set>

namespace corvane::editor
{
    namespace
    {
        // Null means the world has no record of the type; Add and Remove then report failure.
        const component::info* InfoOf(coordinator::instance& world, u64 guid) { return world.component_manager.FindInfo(guid); }

        // The common gate for global indices: an index out of range, a slot without an archetype
        // and an entity marked as a zombie all give null. The range is tested first because the
        // index goes straight into the entity array.
        entity::info* LiveRecord(coordinator::instance& world, u32 global_index)
        {
            if (global_index >= entity::max_entities) return nullptr;
            entity::info& record = world.archetype_manager.Entities()[global_index];
            if (!record.archetype || record.Validation.IsZombie()) return nullptr;
            return &record;
        }

        // Every component change in these functions ends here. Failure shows as an invalid index
        // in the returned entity. After success, treat component pointers fetched earlier as
        // stale.
        bool Change(coordinator::instance& world, u32 global_index, std::span<const component::info* const> adds, std::span<const component::info* const> removes)
        {
            return world.archetype_manager.AddOrRemoveComponents(global_index, adds, removes).GlobalIndex != entity::invalid_index;
        }

        bool Add(coordinator::instance& world, u32 global_index, u64 guid)
        {
            const component::info* type = InfoOf(world, guid);
            if (!type) return false;
            const std::array<const component::info*, 1> adds{type};
            return Change(world, global_index, adds, {});
        }

        bool Remove(coordinator::instance& world, u32 global_index, u64 guid)
        {
            const component::info* type = InfoOf(world, guid);
            if (!type) return false;
            const std::array<const component::info*, 1> removes{type};
            return Change(world, global_index, {}, removes);
        }

        // The entity and every entity below it, parents before their children; a loop of
        // parent links is cut where it comes back.
        std::vector<u32> Subtree(coordinator::instance& world, u32 root)
        {
            // The list is both the result and the queue. If 1 has children 2 and 3, and 2 has
            // child 4, it grows to 1, 2, 3, 4 (2 and 3 in either order). Should 4 name 1 as its
            // child, seen rejects it. The loop counts by index because push_back may move the
            // elements.
            std::vector<u32> found{root};
            std::unordered_set<u32> seen{root};
            for (std::size_t k = 0; k < found.size(); ++k)
            {
                const ::parent* links = FindOf<::parent>(world, found[k]);
                if (!links) continue;
                for (const u32 child_index : links->ChildrenGID)
                    if (IsAlive(world, child_index) && seen.insert(child_index).second) found.push_back(child_index);
            }
            return found;
        }

        // The entity and, for a prefab, its live instances: what a change of the prefab's
        // component set reaches.
        std::vector<u32> WithInstances(coordinator::instance& world, u32 global_index)
        {
            std::vector<u32> reached{global_index};
            if (const ::prefab* source = FindOf<::prefab>(world, global_index))
                for (const u32 instance : source->PrefabInstancesGID)
                    if (IsAlive(world, instance)) reached.push_back(instance);
            return reached;
        }

        // The parent end of a child link.
        void LeaveParent(coordinator::instance& world, u32 child_index)
        {
            // Takes the child out of its parent's set only; its child component stays for the
            // caller to remove.
            const ::child* link = FindOf<::child>(world, child_index);
            if (!link) return;
            if (::parent* owner = FindOf<::parent>(world, link->ParentGID)) owner->ChildrenGID.erase(child_index);
        }

        // The child ends of a parent's links: the children become top-level entities.
        void ReleaseChildren(coordinator::instance& world, u32 parent_index)
        {
            const ::parent* links = FindOf<::parent>(world, parent_index);
            if (!links) return;
            // Copied because removing a component in the loop can move or change the set being
            // read.
            const std::unordered_set<u32> children = links->ChildrenGID;
            for (const u32 child_index : children)
            {
                // A child whose link names another parent is left alone, so a stale entry here
                // cannot detach it from that parent.
                const ::child* link = FindOf<::child>(world, child_index);
                if (link && link->ParentGID == parent_index) Remove(world, child_index, ::child::typedef_v.guid);
            }
            // The removals above may have moved the parent, so the earlier pointer is not used
            // again.
            if (::parent* still = FindOf<::parent>(world, parent_index)) still->ChildrenGID.clear();
        }

        // Like LeaveParent, for the link between an instance and its prefab: only the prefab's set
        // is changed.
        void LeavePrefab(coordinator::instance& world, u32 instance_index)
        {
            const ::reference_prefab* link = FindOf<::reference_prefab>(world, instance_index);
            if (!link) return;
            if (::prefab* source = FindOf<::prefab>(world, link->PrefabGID)) source->PrefabInstancesGID.erase(instance_index);
        }
    }

    bool IsAlive(coordinator::instance& world, u32 global_index) { return LiveRecord(world, global_index) != nullptr; }

    // Goes from the entity's record to its pool, from the guid to a column, and from there to the
    // entity's row. Null means that the entity is not alive or lacks the component. The pointer
    // holds only until the rows move.
    void* ComponentOf(coordinator::instance& world, u32 global_index, u64 component_guid)
    {
        entity::info* record = LiveRecord(world, global_index);
        if (!record) return nullptr;
        const vm::instance& pool = record->archetype->Pool(record->PoolDetails.PoolKey);
        const int column = pool.FindColumn(component_guid);
        return column < 0 ? nullptr : pool.ElementAt(static_cast<u32>(column), record->PoolDetails.PoolIndex);
    }

    // An entity without a name component and one that is not alive both give an empty string.
    std::string NameOf(coordinator::instance& world, u32 global_index)
    {
        const ::name* found = FindOf<::name>(world, global_index);
        return found ? found->Name : std::string{};
    }

    // True means a name was added by this call; an entity that already has one gives false.
    bool EnsureName(coordinator::instance& world, u32 global_index)
    {
        if (!IsAlive(world, global_index) || FindOf<::name>(world, global_index)) return false;
        return Add(world, global_index, ::name::typedef_v.guid);
    }

    // Turns the entity and everything below it into prefabs. An instance of another prefab is
    // refused as the root.
    bool CreateAsPrefab(coordinator::instance& world, u32 global_index)
    {
        if (!IsAlive(world, global_index) || FindOf<::reference_prefab>(world, global_index)) return false;
        // Subtree returns a finished list, so the additions in the loop cannot disturb the walk.
        for (const u32 member : Subtree(world, global_index))
        {
            // Instances and existing prefabs further down keep their role, though their own
            // children are still visited.
            if (FindOf<::reference_prefab>(world, member) || FindOf<::prefab>(world, member)) continue;
            Add(world, member, ::prefab::typedef_v.guid);
        }
        // Only the root decides the result; a failed addition further down is not reported.
        return FindOf<::prefab>(world, global_index) != nullptr;
    }

    u32 CloneEntity(coordinator::instance& world, u32 global_index)
    {
        entity::info* record = LiveRecord(world, global_index);
        if (!record) return entity::invalid_index;
        // Held by value, since cloning adds an entity and could move the row a reference would
        // point to.
        const component::entity source = record->archetype->Pool(record->PoolDetails.PoolKey).EntityAt(record->PoolDetails.PoolIndex);
        return record->archetype->CloneEntity(source);
    }

    void DeleteEntity(coordinator::instance& world, u32 global_index)
    {
        entity::info* record = LiveRecord(world, global_index);
        if (!record) return;
        // Instances of a deleted prefab would keep naming an index that a new entity may get.
        if (FindOf<::prefab>(world, global_index)) RemovePrefab(world, global_index);
        // RemovePrefab has changed the component set by now, so the record is checked again before
        // its archetype is used.
        record = LiveRecord(world, global_index);
        if (record) record->archetype->DeleteEntity(global_index);
    }

    void Unparent(coordinator::instance& world, u32 parent_index, u32 child_index)
    {
        // Erasing an index that is not in the set does nothing, so a link with only its child end
        // left can still be undone.
        if (::parent* owner = FindOf<::parent>(world, parent_index)) owner->ChildrenGID.erase(child_index);
        if (FindOf<::child>(world, child_index)) Remove(world, child_index, ::child::typedef_v.guid);
    }

    // Climbs the ParentGID links from `of`. If 7 is a child of 5 and 5 of 2, asking for 2 above 7
    // visits 7, 5, 2 and gives true; asking for 7 above 2 stops at 2, which has no child
    // component, and gives false.
    bool IsSelfOrAncestor(coordinator::instance& world, u32 ancestor, u32 of)
    {
        u32 current = of;
        // A loop of links that does not pass through `ancestor` ends when the steps run out.
        for (u32 steps = 0; steps < entity::max_entities; ++steps)
        {
            if (current == ancestor) return true;
            const ::child* link = FindOf<::child>(world, current);
            if (!link) return false;
            current = link->ParentGID;
        }
        return false;
    }

    // Makes the candidate a child of parent_index, which must already have a parent component.
    // Each refusal happens before any link is changed.
    bool AttachChild(coordinator::instance& world, u32 candidate, u32 parent_index)
    {
        if (!IsAlive(world, candidate) || !FindOf<::parent>(world, parent_index)) return false;
        // Hanging an entity under itself or one of its descendants would close a loop of links.
        if (IsSelfOrAncestor(world, candidate, parent_index)) return false;

        // A candidate that is already a child keeps its component and only changes the parent it
        // names, so no row moves on this way.
        if (::child* link = FindOf<::child>(world, candidate))
        {
            // With the same parent there is nothing to leave, and the insert at the end adds no
            // duplicate.
            if (link->ParentGID != parent_index)
                if (::parent* old_parent = FindOf<::parent>(world, link->ParentGID)) old_parent->ChildrenGID.erase(candidate);
            link->ParentGID = parent_index;
        }
        else
        {
            if (!Add(world, candidate, ::child::typedef_v.guid)) return false;
            // Fetched only after Add, because the component did not exist before.
            FindOf<::child>(world, candidate)->ParentGID = parent_index;
            // A prefab's instances gain the component with it, but nobody adopted them.
            if (const ::prefab* source = FindOf<::prefab>(world, candidate))
            {
                // Another copy, since taking the child component off an instance can move the
                // prefab's data.
                const std::unordered_set<u32> instances = source->PrefabInstancesGID;
                for (const u32 instance : instances)
                    if (FindOf<::child>(world, instance)) Remove(world, instance, ::child::typedef_v.guid);
            }
        }
        // Looked up again: the move above may have shifted the parent's row.
        FindOf<::parent>(world, parent_index)->ChildrenGID.insert(candidate);
        return true;
    }

    // Lists the entities AttachChild could put under the selected one. An entity without a parent
    // component gets an empty list.
    std::vector<u32> PotentialChildren(coordinator::instance& world, u32 selected)
    {
        std::vector<u32> candidates;
        const ::parent* links = FindOf<::parent>(world, selected);
        if (!links) return candidates;
        const bool selected_is_prefab = FindOf<::prefab>(world, selected) != nullptr;
        const component::info* prefab_type = InfoOf(world, ::prefab::typedef_v.guid);
        const component::info* instance_type = InfoOf(world, ::reference_prefab::typedef_v.guid);

        // Whether an entity is an instance or a prefab follows from its archetype, so whole
        // archetypes are skipped before any row is read.
        for (const auto& archetype : world.archetype_manager.Archetypes())
        {
            if (instance_type && archetype->Bits().GetBit(instance_type->uid)) continue;
            const bool is_prefab = prefab_type && archetype->Bits().GetBit(prefab_type->uid);
            // Prefabs are offered only to prefabs, and ordinary entities only to ordinary ones.
            if (is_prefab != selected_is_prefab) continue;
            const vm::instance& pool = archetype->Pool(0);
            for (u32 row = 0; row < pool.RowCount(); ++row)
            {
                const component::entity& entity = pool.EntityAt(row);
                // Rows of zombie entities can still be in the pool, and present children need not
                // be offered again.
                if (entity.validation.IsZombie() || links->ChildrenGID.contains(entity.GlobalIndex)) continue;
                // Leaves out the selected entity and all its ancestors, which AttachChild would
                // refuse.
                if (IsSelfOrAncestor(world, entity.GlobalIndex, selected)) continue;
                candidates.push_back(entity.GlobalIndex);
            }
        }
        return candidates;
    }

    // Frees the instances first and then removes the prefab component. The instances stay alive
    // and keep their other components.
    void RemovePrefab(coordinator::instance& world, u32 global_index)
    {
        const ::prefab* source = FindOf<::prefab>(world, global_index);
        if (!source) return;
        const std::unordered_set<u32> instances = source->PrefabInstancesGID;
        for (const u32 instance : instances)
        {
            const ::reference_prefab* link = FindOf<::reference_prefab>(world, instance);
            // Only an instance that still names this prefab loses its link.
            if (link && link->PrefabGID == global_index) Remove(world, instance, ::reference_prefab::typedef_v.guid);
        }
        // Emptied before the component goes, so the removal below finds no instances left to
        // reach.
        if (::prefab* still = FindOf<::prefab>(world, global_index)) still->PrefabInstancesGID.clear();
        Remove(world, global_index, ::prefab::typedef_v.guid);
    }

    // Offers the registered types the entity does not have yet, in order of uid.
    std::vector<const component::info*> AddableComponents(coordinator::instance& world, u32 global_index)
    {
        std::vector<const component::info*> offered;
        entity::info* record = LiveRecord(world, global_index);
        if (!record) return offered;
        const ::prefab* source = FindOf<::prefab>(world, global_index);
        const bool has_instances = source && !source->PrefabInstancesGID.empty();
        for (u32 uid = 0; uid < component::max_types; ++uid)
        {
            const component::info* type = world.component_manager.InfoOfUid(uid);
            // Not every uid has a type, so the null test must come before the uid is looked up in
            // the archetype's bits.
            if (!type || record->archetype->Bits().GetBit(type->uid)) continue;
            const std::string_view display = type->name;
            // These are matched by display name, so renaming one of the types would put it on the
            // list.
            if (display == "Child" || display == "ReferencePrefab" || display == "Entity") continue;
            // Parent is held back only while the prefab has instances; a prefab without any may
            // still gain it.
            if (display == "Parent" && has_instances) continue;
            offered.push_back(type);
        }
        return offered;
    }

    // Lists the types of the entity's archetype, leaving out Entity, which is matched by its
    // display name.
    std::vector<const component::info*> RemovableComponents(coordinator::instance& world, u32 global_index)
    {
        std::vector<const component::info*> offered;
        entity::info* record = LiveRecord(world, global_index);
        if (!record) return offered;
        for (const component::info* type : record->archetype->Infos())
            if (std::string_view(type->name) != "Entity") offered.push_back(type);
        return offered;
    }

    bool AddComponent(coordinator::instance& world, u32 global_index, const component::info& type)
    {
        const std::array<const component::info*, 1> adds{&type};
        return Change(world, global_index, adds, {});
    }

    // Mends the other ends of the links first and removes the component last, because the
    // component is what tells where those other ends are.
    bool RemoveComponent(coordinator::instance& world, u32 global_index, const component::info& type)
    {
        if (!IsAlive(world, global_index)) return false;
        // The prefab type has its own way, as its instances must lose their links as well. Success
        // is read from the component being gone afterwards.
        if (type.guid == ::prefab::typedef_v.guid)
        {
            RemovePrefab(world, global_index);
            return FindOf<::prefab>(world, global_index) == nullptr;
        }
        // A prefab's instances lose the type with it, so their links are mended as well.
        for (const u32 reached : WithInstances(world, global_index))
        {
            // Removing child from a prefab with two live instances takes all three out of their
            // parents' sets. For types other than these three the loop changes nothing.
            if (type.guid == ::child::typedef_v.guid) LeaveParent(world, reached);
            else if (type.guid == ::parent::typedef_v.guid) ReleaseChildren(world, reached);
            else if (type.guid == ::reference_prefab::typedef_v.guid) LeavePrefab(world, reached);
        }
        const std::array<const component::info*, 1> removes{&type};
        return Change(world, global_index, {}, removes);
    }

    // To be called after a component's value has been edited in place. A prefab passes the new
    // value to its instances, while an instance records the guid as its own change.
    void ApplyPrefabEditRule(coordinator::instance& world, u32 global_index, u64 component_guid)
    {
        // Links name particular entities: an instance neither receives nor overrides them.
        if (component_guid == component::entity::typedef_v.guid || component_guid == ::prefab::typedef_v.guid ||
            component_guid == ::reference_prefab::typedef_v.guid)
            return;
        entity::info* record = LiveRecord(world, global_index);
        if (!record) return;

        const ::prefab* source = record->archetype->FindComponent<::prefab>(record->PoolDetails);
        // Without instances there is nothing to update, so the column and type lookups are
        // skipped.
        if (source && !source->PrefabInstancesGID.empty())
        {
            const vm::instance& pool = record->archetype->Pool(record->PoolDetails.PoolKey);
            const int column = pool.FindColumn(component_guid);
            const component::info* type = InfoOf(world, component_guid);
            // A type may have no UpdateInstances, and the prefab may lack the edited component;
            // either way the instances are left as they are.
            if (type && type->UpdateInstances && column >= 0)
                type->UpdateInstances(pool.ElementAt(static_cast<u32>(column), record->PoolDetails.PoolIndex), record->PoolDetails, *record->archetype);
        }
        if (::reference_prefab* link = record->archetype->FindComponent<::reference_prefab>(record->PoolDetails))
            link->ModifiedComponents.insert(component_guid);
    }
}
