#pragma once
#include "ecs/types.h"

#include <vector>

namespace corvane::system
{
    // Where the last frame went: the wall time each registered system spent in its frame hooks,
    // summed over the six frame stages. The system manager fills it only while a caller has
    // handed it one, so a frame nobody profiles pays nothing for it.
    struct frame_timing
    {
        struct entry
        {
            // Two systems may carry the same record name; the guid tells them apart.
            u64 guid;
            const char* name;
            i64 nanoseconds;
        };

        // One entry per registered system, in registration order; a system without frame
        // hooks (every event system) stays at zero.
        std::vector<entry> systems;
        // Hooks subscribed for something that is not a registered system.
        i64 unowned_nanoseconds = 0;
        // The six stages from the first hook's start to the last hook's end.
        i64 stages_nanoseconds = 0;
    };
}
