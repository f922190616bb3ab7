/*
 * Rewrites the entity indices stored in freshly loaded prefabs so that they fit the world they now
 * live in. A first pass maps each saved index to its present one; a second visits every component
 * of every loaded entity and remaps by link kind. The map must be complete before the second pass,
 * because a link may name an entity that comes later in the list.
 */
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
            // Such an entity cannot be the target of a link, but its own links are still remapped
            // below.
            if (entity.saved_index == entity::invalid_index) continue;
            if (!now_at.emplace(entity.saved_index, entity.global_index).second)
                Logger().warn("Prefab file: two entities carry index {}; links to it go to the first", entity.saved_index);
        }

        u32 dropped = 0;
        // If saved index 7 now lives at 120, a link to 7 becomes 120; an index without an entry
        // becomes invalid_index and is counted.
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
            const vm::instance& pool = record.archetype->Pool(record.PoolDetails.PoolKey);
            const u32 row = record.PoolDetails.PoolIndex;
            // The component types say which of their fields name entities.
            for (u32 column = 0; column < pool.ColumnCount(); ++column)
            {
                // Untyped storage: the casts below are valid only while a component's link kind
                // matches its type.
                void* element = pool.ElementAt(column, row);
                switch (pool.InfoAt(column).link)
                {
                case component::link_kind::children:
                {
                    auto& links = static_cast<::parent*>(element)->ChildrenGID;
                    // Built apart from the old set because old and new indices can overlap: with 3
                    // now at 4 and 4 now at 9, editing in place could remap 3 twice.
                    std::unordered_set<u32> children;
                    for (const u32 child : links)
                        if (const u32 now = remap(child); now != entity::invalid_index) children.insert(now);
                    links = std::move(children);
                    break;
                }
                case component::link_kind::parent: static_cast<::child*>(element)->ParentGID = remap(static_cast<::child*>(element)->ParentGID); break;
                case component::link_kind::prefab:
                    static_cast<::reference_prefab*>(element)->PrefabGID = remap(static_cast<::reference_prefab*>(element)->PrefabGID);
                    break;
                case component::link_kind::spawned_prefab:
                    static_cast<::spawner_details*>(element)->PrefabGID = remap(static_cast<::spawner_details*>(element)->PrefabGID);
                    break;
                case component::link_kind::instances: static_cast<::prefab*>(element)->PrefabInstancesGID.clear(); break;
                case component::link_kind::none:
                case component::link_kind::self: break;
                }
            }
        }
        if (dropped != 0)
            Logger().warn("Prefab file: {} links named entities the file does not carry; they were dropped", dropped);
    }
}
