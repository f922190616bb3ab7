#include "components/component_list.h"
#include "ecs/component_manager.h"

namespace corvane::component
{
    void manager::RegisterComponents()
    {
        RegisterAll(static_cast<registered_types*>(nullptr));
    }
}
