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
    // reaches the world through `coordinator`; an action that walks for as long as its key was
    // down defines `void OnAction(const held_span& span)` instead.
    struct instance
    {
        explicit instance(coordinator::instance& world) noexcept : coordinator(world) {}

        coordinator::instance& coordinator;
    };

    // The part of the frame just ended that an action's key was down: `seconds` in all,
    // starting `from` seconds into the frame. A key pressed and let go within one frame is
    // down for part of it only, and so is one on the frames it goes down and comes up.
    struct held_span
    {
        // The whole frame of `frame` seconds: what press, held and release actions get.
        held_span(f32 frame) noexcept : seconds(frame) {}
        held_span(f32 down_seconds, f32 from_seconds) noexcept : seconds(down_seconds), from(from_seconds), whole(false) {}

        f32 seconds = 0.0f;
        f32 from = 0.0f;
        // Down from the frame's start to its end: exactly the frame time, to the bit.
        bool whole = true;
    };
}

namespace corvane::input::details
{
    using action_function = void (*)(action::instance* object, const action::held_span* span);

    // The call of action type T: forwards the frame time, or the span its key was down, to its handler.
    template <typename T>
    void ActionThunk(action::instance* object, const action::held_span* span)
    {
        if constexpr (requires(T& action) { action.OnAction(*span); })
            static_cast<T*>(object)->OnAction(*span);
        else
            static_cast<T*>(object)->OnAction(span->seconds);
    }
}
