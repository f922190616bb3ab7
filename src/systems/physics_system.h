#pragma once
#include "ecs/event.h"
#include "ecs/system.h"

namespace corvane::component { struct entity; }

// Integrates rigid bodies under forces and gravity.
struct physics_system : corvane::system::instance
{
    static constexpr auto typedef_v = corvane::system::type::update{.guid = 0x2e2c3a93be3a747f, .name = "physics_system"};

    using corvane::system::instance::instance;

    // The player came to rest / is falling.
    struct Event_OnStatic : corvane::event::instance<corvane::component::entity&>
    {
        static constexpr corvane::event::type::info typedef_v{0x1f8373228e2ff20d};
    };
    struct Event_OnFalling : corvane::event::instance<corvane::component::entity&>
    {
        static constexpr corvane::event::type::info typedef_v{0x06f0846ffe1708a4};
    };

    void OnSystemCreated() {}
    void OnUpdate() { if (paused) return; }
    void OnPause(const bool& pause) { paused = pause; }
};
