#pragma once
#include "ecs/fwd.h"
#include "ecs/types.h"

namespace corvane::archetype
{
    // Owns every archetype and the entity table.
    class manager
    {
    public:
        explicit manager(coordinator::instance& world) noexcept : m_coordinator(world) {}

        void ThreadFreeList() {}
        void DestroyAllEntities() {}

    private:
        coordinator::instance& m_coordinator;
    };
}
