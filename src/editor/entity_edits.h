#pragma once
#include "ecs/coordinator.h"
#include "ecs/types.h"

#include <string>
#include <vector>

namespace corvane::component { struct info; }

// The structural changes the entity panels make to the world: each takes global indices, moves
// entities at once (the editor holds no lock) and keeps both ends of every link whole. None of
// them may run while a walk over the rows is under way: the panels queue them and run them
// after their walk.
namespace corvane::editor
{
    // Null when the index names no live entity or its archetype lacks T.
    template <typename T>
    T* FindOf(coordinator::instance& world, u32 global_index);

    // The entity's component of type `component_guid`, or null when the index names no live
    // entity or its archetype lacks that type.
    void* ComponentOf(coordinator::instance& world, u32 global_index, u64 component_guid);

    // The entity's "Name", or an empty text when it has none.
    std::string NameOf(coordinator::instance& world, u32 global_index);
    bool IsAlive(coordinator::instance& world, u32 global_index);

    // Gives an entity without a name component the default one. False when nothing changed.
    bool EnsureName(coordinator::instance& world, u32 global_index);

    // Makes the entity a prefab, and every entity below it: a prefab tree must be prefabs all
    // the way down to be instanced whole. Instances are never turned into prefabs.
    bool CreateAsPrefab(coordinator::instance& world, u32 global_index);
    // The new entity's global index, or invalid when nothing was made.
    u32 CloneEntity(coordinator::instance& world, u32 global_index);
    void DeleteEntity(coordinator::instance& world, u32 global_index);

    // Takes the child out of the parent's set and drops its child component.
    void Unparent(coordinator::instance& world, u32 parent_index, u32 child_index);
    // True when `ancestor` is `of` or lies on the parent chain above it.
    bool IsSelfOrAncestor(coordinator::instance& world, u32 ancestor, u32 of);
    // Makes the candidate a child of the parent, leaving its old parent. Refused (false) when the
    // parent has no parent component or the candidate is the parent or one of its ancestors,
    // which would close a loop of parent links.
    bool AttachChild(coordinator::instance& world, u32 candidate, u32 parent_index);
    // Entities the selected one may adopt: same side of the prefab line, no instances, not
    // already its children, not itself nor one of its ancestors.
    std::vector<u32> PotentialChildren(coordinator::instance& world, u32 selected);

    // Turns a prefab back into an ordinary entity, and its instances with it.
    void RemovePrefab(coordinator::instance& world, u32 global_index);

    // Component types the Add list offers, in the registry's uid order, and the Remove list.
    std::vector<const component::info*> AddableComponents(coordinator::instance& world, u32 global_index);
    std::vector<const component::info*> RemovableComponents(coordinator::instance& world, u32 global_index);
    bool AddComponent(coordinator::instance& world, u32 global_index, const component::info& type);
    // Removing one end of a link removes the other: a child leaves its parent's set, a parent's
    // children become top-level entities, a prefab's instances become ordinary entities.
    bool RemoveComponent(coordinator::instance& world, u32 global_index, const component::info& type);

    // After a component of the entity changed: a prefab hands the value to its instances that
    // do not override it; an instance records that it overrides the type.
    void ApplyPrefabEditRule(coordinator::instance& world, u32 global_index, u64 component_guid);
}

namespace corvane::editor
{
    template <typename T>
    T* FindOf(coordinator::instance& world, u32 global_index)
    {
        return static_cast<T*>(ComponentOf(world, global_index, T::typedef_v.guid));
    }
}
