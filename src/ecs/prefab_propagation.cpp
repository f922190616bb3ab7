#include "ecs/component_info.h"

namespace corvane::component::details
{
    // Filled in with prefab instancing; until then a prefab has no instances to update.
    void PropagateToInstances(const info&, const void*, vm::PoolDetails, archetype::instance&) {}
}
