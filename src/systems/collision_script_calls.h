#pragma once
#include "ecs/types.h"

namespace corvane::collision
{
    enum class script_call : u8 { enter, stay, exit };

    // How the collision system tells an entity's scripts of a contact, with the partner's
    // global index. The scripting system provides it; tests put a recorder in its place.
    struct script_calls
    {
        virtual ~script_calls() = default;
        virtual void Call(u32 entity_global_index, script_call call, u32 other_global_index) = 0;
    };
}
