#pragma once
// The systems that let a level's bodies fall, collide and be found by rays, registered in a
// bare world at a steady 60 frames a second.
#include "ecs/coordinator.h"
#include "renderer/debug_system.h"
#include "systems/collision_system.h"
#include "systems/physics_system.h"
#include "systems/tree_system.h"

namespace tools_test
{
    inline void RegisterPhysicsSystems(corvane::coordinator::instance& world)
    {
        auto& systems = world.system_manager;
        systems.RegisterSystem<debug_system>(world, world.component_manager);
        systems.RegisterSystem<physics_system>(world, world.component_manager);
        systems.RegisterSystem<collision_system>(world, world.component_manager);
        systems.RegisterSystem<tree_system>(world, world.component_manager);
        world.frame_clock.dt = 1.0f / 60.0f;
    }
}
