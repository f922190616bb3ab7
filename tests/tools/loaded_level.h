#pragma once
// A level as committed, loaded into a bare world with the systems that move its bodies, let
// them collide and keep the controlled unit's camera on it, registered in the game's order
// and run at a steady frame time. Input actions are called as the input manager calls them.
#include "components/core.h"
#include "ecs/coordinator.h"
#include "renderer/debug_system.h"
#include "systems/camera_system.h"
#include "systems/collision_system.h"
#include "systems/physics_system.h"
#include "systems/player_camera_system.h"
#include "systems/tree_system.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace tools_test
{
    struct loaded_level
    {
        loaded_level(const std::string& scene, f32 frame)
        {
            world->component_manager.RegisterComponents();
            world->archetype_manager.ThreadFreeList();
            auto& systems = world->system_manager;
            systems.RegisterSystem<debug_system>(*world, world->component_manager);
            physics = systems.RegisterSystem<physics_system>(*world, world->component_manager);
            systems.RegisterSystem<collision_system>(*world, world->component_manager);
            systems.RegisterSystem<camera_system>(*world, world->component_manager);
            systems.RegisterSystem<player_camera_system>(*world, world->component_manager);
            systems.RegisterSystem<tree_system>(*world, world->component_manager);
            world->frame_clock.dt = frame;
            world->scene_manager.ChangeScene(scene);
        }

        u32 Named(const std::string& label) const
        {
            for (const auto& archetype : world->archetype_manager.Archetypes())
            {
                const corvane::vm::instance& pool = archetype->Pool(0);
                for (u32 row = 0; row < pool.RowCount(); ++row)
                {
                    const ::name* found = pool.FindComponent<::name>(row);
                    if (found && found->Name == label) return pool.EntityAt(row).GlobalIndex;
                }
            }
            ADD_FAILURE() << "no entity named " << label;
            return 0;
        }

        template <typename T>
        T& Get(u32 index) const
        {
            const auto& record = world->archetype_manager.Entities()[index];
            return record.archetype->GetComponent<T>(record.PoolDetails);
        }

        // Frames of the systems, then the actions of the keys held: the window system's input
        // update runs after the physics step.
        template <typename... Actions>
        void RunFrames(int frames)
        {
            for (int i = 0; i < frames; ++i)
            {
                world->system_manager.OnUpdate.Fire();
                (Actions{*world}.OnAction(world->frame_clock.dt), ...);
            }
        }

        std::unique_ptr<corvane::coordinator::instance> world = std::make_unique<corvane::coordinator::instance>();
        physics_system* physics = nullptr;
    };
}
