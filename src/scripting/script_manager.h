#pragma once
#include "ecs/fwd.h"

namespace corvane::script
{
    // Registry of the native script classes that buttons and cards name by guid.
    class manager
    {
    public:
        explicit manager(coordinator::instance& world) noexcept : m_coordinator(world) {}

        void RegisterScripts() {}

    private:
        coordinator::instance& m_coordinator;
    };
}
