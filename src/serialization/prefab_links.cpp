#include "serialization/prefab_links.h"

#include "components/hierarchy.h"
#include "components/spawners.h"
#include "ecs/coordinator.h"
#include "serialization/logger.h"

#include <unordered_map>

namespace corvane::serial
{
    void RemapPrefabLinks(coordinator::instance& world, std::span<const loaded_entity> loaded)
    {
        std::unordered_map<u32, u32> now_at;
        for (const loaded_entity& entity : loaded)
        {
            if (entity.saved_index == entity::invalid_index) continue;
            if (!now_at.emplace(entity.saved_index, entity.global_index).second)
                Logger().warn("Prefab file: two entities carry index {}; links to it go to the first", entity.saved_index);
        }

        u32 dropped = 0;
        auto remap = [&](u32 saved) {
            const auto found = now_at.find(saved);
            if (found != now_at.end()) return found->second;
            ++dropped;
            return entity::invalid_index;
        };

        entity::table& entities = world.archetype_manager.Entities();
        for (const loaded_entity& entity : loaded)
        {
            const entity::info& record = entities[entity.global_index];
            const archetype::instance& archetype = *record.archetype;
            const vm::PoolDetails row = record.PoolDetails;

            if (::parent* links = archetype.FindComponent<::parent>(row))
            {
                std::unordered_set<u32> children;
                for (const u32 child : links->ChildrenGID)
                    if (const u32 now = remap(child); now != entity::invalid_index) children.insert(now);
                links->ChildrenGID = std::move(children);
            }
            if (::child* link = archetype.FindComponent<::child>(row)) link->ParentGID = remap(link->ParentGID);
            if (::reference_prefab* link = archetype.FindComponent<::reference_prefab>(row)) link->PrefabGID = remap(link->PrefabGID);
            if (::spawner_details* link = archetype.FindComponent<::spawner_details>(row)) link->PrefabGID = remap(link->PrefabGID);
            if (::prefab* instances = archetype.FindComponent<::prefab>(row)) instances->PrefabInstancesGID.clear();
        }
        if (dropped != 0)
            Logger().warn("Prefab file: {} links named entities the file does not carry; they were dropped", dropped);
    }
}
