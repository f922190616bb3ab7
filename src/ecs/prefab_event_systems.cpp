#include "ecs/prefab_event_systems.h"

#include "components/hierarchy.h"
#include "ecs/coordinator.h"
#include "ecs/prefab_link.h"

#include <array>
#include <unordered_set>

#include <spdlog/spdlog.h>

void onevent_ParentDeleted_system::OnSystemCreated()
{
    coordinator.event_manager.Subscribe<corvane::vm::instance::OnEvent_ParentDeleted>(*this);
}

void onevent_ParentDeleted_system::OnEvent(const parent& deleted)
{
    // Each child's own deletion takes it out of this set.
    const std::unordered_set<u32> children = deleted.ChildrenGID;
    corvane::entity::table& entities = coordinator.archetype_manager.Entities();
    for (const u32 child_index : children)
    {
        // A child already being deleted is skipped, which is also what ends a loop of parent links.
        corvane::entity::info* record = corvane::prefab::FollowLink(entities, child_index);
        if (!record) continue;
        if (!record->archetype->FindComponent<child>(record->PoolDetails))
        {
            spdlog::warn("Entity {} not deleted with its parent: it is listed as a child but has no child component", child_index);
            continue;
        }
        // In the parent's own pool this only queues the child: the flush under way removes
        // it once the parent's row is gone.
        record->archetype->DeleteEntity(child_index);
    }
}

void onevent_ChildDeleted_system::OnSystemCreated()
{
    coordinator.event_manager.Subscribe<corvane::vm::instance::OnEvent_ChildDeleted>(*this);
}

void onevent_ChildDeleted_system::OnEvent(const child& deleted, const u32& global_index)
{
    using namespace corvane::prefab;
    if (parent* owner = FollowLinkTo<parent>(coordinator.archetype_manager.Entities(), deleted.ParentGID, zombies::follow))
        owner->ChildrenGID.erase(global_index);
}

void onevent_ReferencePrefabDeleted_system::OnSystemCreated()
{
    auto& events = coordinator.event_manager;
    events.Subscribe<corvane::vm::instance::OnEvent_ReferencePrefabDeleted>(*this);
    events.Subscribe<corvane::vm::instance::OnEvent_PrefabDeleted, onevent_ReferencePrefabDeleted_system,
                     &onevent_ReferencePrefabDeleted_system::OnPrefabDeleted>(*this);
}

void onevent_ReferencePrefabDeleted_system::OnEvent(const reference_prefab& deleted, const u32& global_index)
{
    using namespace corvane::prefab;
    if (prefab* source = FollowLinkTo<prefab>(coordinator.archetype_manager.Entities(), deleted.PrefabGID, zombies::follow))
        source->PrefabInstancesGID.erase(global_index);
}

void onevent_ReferencePrefabDeleted_system::OnPrefabDeleted(const prefab& deleted, const u32& global_index)
{
    using namespace corvane::prefab;
    const corvane::component::info* link_type = coordinator.component_manager.FindInfo(reference_prefab::typedef_v.guid);
    if (!link_type) return;
    // Each instance's move changes pools, and the set lives in the row being deleted.
    const std::unordered_set<u32> instances = deleted.PrefabInstancesGID;
    corvane::entity::table& entities = coordinator.archetype_manager.Entities();
    const std::array<const corvane::component::info*, 1> removes{link_type};
    for (const u32 instance_index : instances)
    {
        // One that names another prefab is not this prefab's instance; a zombie is going anyway.
        const reference_prefab* link = FollowLinkTo<reference_prefab>(entities, instance_index);
        if (!link || link->PrefabGID != global_index) continue;
        coordinator.archetype_manager.AddOrRemoveComponents(instance_index, {}, removes);
    }
}
