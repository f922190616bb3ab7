#pragma once
#include "ecs/coordinator.h"
#include "systems/physics_system.h"

// Turn the physics system's rest and fall events into the player units' animations and
// sounds. The red unit is the one with `player_interaction`, the blue one has none.

// A unit came to rest: back to its idle animation with its walk sound stopped, once per
// walk. The flags are raised by whatever set the unit moving (the movement actions, the
// jump, a fall) and belong to a colour, not an entity: the first unit of that colour to
// rest consumes its flag.
struct onevent_ResetAnimation : corvane::system::instance
{
    static constexpr auto typedef_v = corvane::system::type::event{.guid = 0x8dcc123b67aafe9d, .name = "onevent_ResetAnimation"};
    using corvane::system::instance::instance;

    static constexpr const char* red_idle = "StrongToy_Armature|Idle";
    static constexpr const char* blue_idle = "Armature|Idle";
    static constexpr const char* red_walk_sound = "SFX_RedWalk";
    static constexpr const char* blue_walk_sound = "SFX_BlueWalk";

    void OnSystemCreated() { coordinator.event_manager.Subscribe<physics_system::Event_OnStatic>(*this); }
    void OnEvent(corvane::component::entity& entity);

    bool red_reset = false;
    bool blue_reset = false;
};

// A unit is falling with no ground under it, by the same test the jump asks: the blue unit
// shows its falling animation, and either unit has the blue idle return once it lands.
struct onevent_FallingAnimation : corvane::system::instance
{
    static constexpr auto typedef_v = corvane::system::type::event{.guid = 0x5eba386ae5bb9d56, .name = "onevent_FallingAnimation"};
    using corvane::system::instance::instance;

    static constexpr const char* blue_falling = "Armature|JumpEnd";

    void OnSystemCreated() { coordinator.event_manager.Subscribe<physics_system::Event_OnFalling>(*this); }
    void OnEvent(corvane::component::entity& entity);
};
