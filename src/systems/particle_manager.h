#pragma once
#include "ecs/fwd.h"
#include "ecs/types.h"

namespace corvane::particle
{
    // Hands out particle entities from the particle archetype.
    class manager
    {
    public:
        explicit manager(coordinator::instance& world) noexcept : m_coordinator(world) {}

    private:
        coordinator::instance& m_coordinator;
        u32 m_live_count = 0;
    };
}
