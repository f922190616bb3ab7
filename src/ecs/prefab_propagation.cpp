/*
 * Carries a value set on a prefab's component over to that prefab's live instances, leaving alone
 * an instance that lists the type in ModifiedComponents.
 */
#include "components/hierarchy.h"
#include "ecs/archetype.h"
#include "ecs/archetype_manager.h"
#include "ecs/coordinator.h"
#include "ecs/prefab_link.h"

#include <cstring>

namespace corvane::archetype
{
    void instance::UpdatePrefabInstances(const component::info& type, const void* value, vm::PoolDetails prefab_row)
    {
        if (!component::PropagatedToInstances(type.link)) return;
        // Checked before the row is read; a default PoolDetails, with both fields 0xffffffff, ends
        // here.
        if (prefab_row.PoolKey >= pool_count || prefab_row.PoolIndex >= m_pools[prefab_row.PoolKey].RowCount()) return;
        const ::prefab* source = FindComponent<::prefab>(prefab_row);
        if (!source) return;

        entity::table& entities = m_coordinator.archetype_manager.Entities();
        for (const u32 instance_index : source->PrefabInstancesGID)
        {
            const entity::info* record = prefab::FollowLink(entities, instance_index);
            if (!record) continue;
            const ::reference_prefab* link = record->archetype->FindComponent<::reference_prefab>(record->PoolDetails);
            // An entity without the link component is no instance, whatever the set says.
            if (!link || link->ModifiedComponents.contains(type.guid)) continue;

            const vm::instance& pool = record->archetype->Pool(record->PoolDetails.PoolKey);
            const int column = pool.FindColumn(type.guid);
            if (column < 0) continue;
            void* destination = pool.ElementAt(static_cast<u32>(column), record->PoolDetails.PoolIndex);
            // The value may already lie in this very row, and std::memcpy must not be given
            // overlapping ranges.
            if (destination == value) continue;
            // A type that supplies Copy needs it: copying raw bytes would bypass its own handling
            // of what it holds.
            if (type.Copy) type.Copy(destination, value);
            else std::memcpy(destination, value, type.size);
        }
    }
}

namespace corvane::component::details
{
    void PropagateToInstances(const info& type_info, const void* value, vm::PoolDetails prefab_row, archetype::instance& prefab_archetype)
    {
        prefab_archetype.UpdatePrefabInstances(type_info, value, prefab_row);
    }
}
