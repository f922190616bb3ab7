#include "platform/input_manager.h"

#include "ecs/coordinator.h"

namespace corvane::input
{
    manager::manager(coordinator::instance& world) : m_coordinator(world)
    {
        world.event_manager.RegisterEvent<KeyPressed>();
        world.event_manager.RegisterEvent<MousePressed>();
    }
}
