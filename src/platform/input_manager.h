#pragma once
#include "ecs/event.h"
#include "ecs/fwd.h"

namespace corvane::input
{
    // Keyboard, mouse and gamepad states and the actions bound to them.
    class manager
    {
    public:
        struct KeyPressed : event::instance<const u64&, const bool&> { static constexpr event::type::info typedef_v{0xeaf5e1f04e16ea9e}; };
        struct KeyClicked : event::instance<const u64&, const bool&> { static constexpr event::type::info typedef_v{0x97b06869b77919f7}; };
        struct MousePressed : event::instance<const u64&, const bool&> { static constexpr event::type::info typedef_v{0xefe31a75c82f6cb8}; };
        struct MouseClicked : event::instance<const u64&, const bool&> { static constexpr event::type::info typedef_v{0x92a693ec31409fd1}; };
        struct GamepadPressed : event::instance<const u64&, const bool&> { static constexpr event::type::info typedef_v{0x3714e6b9e14cba44}; };
        struct GamepadClicked : event::instance<const u64&, const bool&> { static constexpr event::type::info typedef_v{0x4a516f201823492d}; };

        explicit manager(coordinator::instance& world);

    private:
        coordinator::instance& m_coordinator;
    };
}
