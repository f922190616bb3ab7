#pragma once
#include "ecs/fwd.h"
#include "ecs/types.h"

namespace corvane::input::action
{
    namespace type
    {
        // What an action type declares about itself, as `static constexpr type::info typedef_v`.
        struct info
        {
            u64 guid;
            const char* name;
        };
    }

    // The object the input manager keeps for each registered action. Action types derive
    // from it without adding members and define `void OnAction(const f32& dt)`, which
    // reaches the world through `coordinator`.
    struct instance
    {
        explicit instance(coordinator::instance& world) noexcept : coordinator(world) {}

        coordinator::instance& coordinator;
    };
}

namespace corvane::input::details
{
    using action_function = void (*)(action::instance* object, const f32* dt);

    // The call of action type T: forwards the frame time to its handler.
    template <typename T>
    void ActionThunk(action::instance* object, const f32* dt)
    {
        static_cast<T*>(object)->OnAction(*dt);
    }
}
