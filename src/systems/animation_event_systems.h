#pragma once
#include "ecs/coordinator.h"
#include "systems/physics_system.h"

// Turn the physics system's rest and fall events into player animations.
struct onevent_ResetAnimation : corvane::system::instance
{
    static constexpr auto typedef_v = corvane::system::type::event{.guid = 0x8dcc123b67aafe9d, .name = "onevent_ResetAnimation"};
    using corvane::system::instance::instance;

    void OnSystemCreated() { coordinator.event_manager.Subscribe<physics_system::Event_OnStatic>(*this); }
    void OnEvent(corvane::component::entity&) {}
};

struct onevent_FallingAnimation : corvane::system::instance
{
    static constexpr auto typedef_v = corvane::system::type::event{.guid = 0x5eba386ae5bb9d56, .name = "onevent_FallingAnimation"};
    using corvane::system::instance::instance;

    void OnSystemCreated() { coordinator.event_manager.Subscribe<physics_system::Event_OnFalling>(*this); }
    void OnEvent(corvane::component::entity&) {}
};
