#include "components/component_list.h"
#include "ecs/archetype_manager.h"
#include "ecs/component_manager.h"
#include "ecs/pool.h"

namespace corvane::component
{
    // The storage layer knows a few component types by guid alone; they must stay the types' own.
    static_assert(archetype::prefab_guid == ::prefab::typedef_v.guid);
    static_assert(archetype::name_guid == ::name::typedef_v.guid);
    static_assert(archetype::transform_guid == ::transform::typedef_v.guid);
    static_assert(archetype::boundingbox_guid == ::boundingbox::typedef_v.guid);
    static_assert(vm::parent_guid == ::parent::typedef_v.guid);
    static_assert(vm::child_guid == ::child::typedef_v.guid);
    static_assert(vm::reference_prefab_guid == ::reference_prefab::typedef_v.guid);

    void manager::RegisterComponents()
    {
        RegisterAll(static_cast<registered_types*>(nullptr));
    }
}
