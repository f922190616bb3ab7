#pragma once
#include "components/animation.h"
#include "components/rendering.h"
#include "physics_world.h"
#include "systems/animation_event_systems.h"

#include <gtest/gtest.h>

// A world with the two player units of the game, built piece by piece, for the tests of the
// player actions. The actions are called directly, as the input manager would call them.
namespace corvane::test
{
    struct player_world : physics_world
    {
        static constexpr f32 dt = 0.1f;

        player_world()
        {
            reset = world.system_manager.RegisterSystem<onevent_ResetAnimation>(world, world.component_manager);
        }

        // A unit 1 wide and 1 high at `position`, controlled, standing, its camera's eye
        // straight behind it toward +z (so forward is -z).
        template <typename... Extra>
        u32 Unit(Vector3f position)
        {
            const u32 index = Box<rigidforce, rigidbody, rotation, mass, player_controller, camera, animator, Extra...>(position);
            Get<mass>(index) = {2.0f, 0.5f};
            auto& control = Get<player_controller>(index);
            control.MovementForce = 10.0f;
            control.JumpForce = 3.0f;
            control.CameraRotationSpeed = 100.0f;
            control.PlayerActiveStatus = true;
            control.PlayerOnGroundStatus = true;
            auto& view = Get<camera>(index);
            view.Active = true;
            view.Eye = {position.x, position.y + 2.0f, position.z + 5.0f};
            view.Radius = 5.0f;
            return index;
        }
        u32 RedUnit(Vector3f position = {}) { return Unit<player_interaction, mesh, particle_emitter>(position); }
        u32 BlueUnit(Vector3f position = {}) { return Unit<mesh>(position); }

        u32 Crate(Vector3f position)
        {
            const u32 index = Box<rigidforce, rigidbody, mass, pushable>(position);
            Get<mass>(index) = {0.0f, 0.0f};
            Get<rigidforce>(index).GravityAffected = false;
            return index;
        }

        // Ground whose top lies `depth` below the bottom of a unit at `position`.
        u32 GroundUnder(Vector3f position, f32 depth, Vector3f half = {5.0f, 0.5f, 5.0f})
        {
            return Box(V(position.x, position.y - 0.5f - depth - half.y, position.z), half);
        }

        void Control(u32 unit, bool controlled)
        {
            Get<player_controller>(unit).PlayerActiveStatus = controlled;
            Get<camera>(unit).Active = controlled;
        }

        // Deletes the entity with its leaf, so its record can be reused by a new box.
        void Remove(u32 index)
        {
            world.tree.RemoveLeaf(index);
            Delete(index);
        }

        bool Controlled(u32 unit) { return Get<player_controller>(unit).PlayerActiveStatus && Get<camera>(unit).Active; }

        template <typename Action>
        void Run(f32 frame = dt)
        {
            Action action{world};
            action.OnAction(frame);
        }

        onevent_ResetAnimation* reset = nullptr;
    };
}
