#pragma once
#include "platform/input_binding.h"
#include "platform/key_down_times.h"

#include <glm/vec2.hpp>

#include <array>
#include <optional>

namespace corvane::input::device
{
    namespace type
    {
        // What a device type declares about itself; the kind is the device number.
        struct info
        {
            u64 guid;
            u64 kind;
            const char* name;
        };
    }

    // Every code GLFW can report has a slot: keys 0 to 348, mouse buttons 0 to 7, gamepad
    // buttons 0 to 14 (the window system checks these against GLFW's own limits).
    constexpr i32 key_count = 349;
    constexpr i32 mouse_button_count = 8;
    constexpr i32 gamepad_button_count = 15;
    constexpr i32 gamepad_axis_count = 6;
    // The gamepad's joystick id while no joystick is in use.
    constexpr i32 no_joystick = 16;

    // Key codes the engine itself tests.
    constexpr i32 key_left_shift = 340;
    constexpr i32 key_left_control = 341;
    constexpr i32 key_left_alt = 342;
    constexpr i32 key_right_shift = 344;
    // The middle button's slot doubles as the cursor-moved flag.
    constexpr i32 mouse_middle = 2;
    // The thumb-button slots double as the stick-deflected flags.
    constexpr i32 gamepad_left_thumb = 9;
    constexpr i32 gamepad_right_thumb = 10;
    // Stick axes whose magnitude is below this read as centred; the triggers have no dead zone.
    constexpr f32 stick_dead_zone = 0.2f;

    // Base of the devices the input manager owns and deletes through this type.
    class instance
    {
    public:
        virtual void Update() {}
        virtual ~instance() = default;
    };

    // Previous and current state (1 down, 0 up) and the bindings of each of N keys or buttons.
    //
    // The window's callbacks write `current` as events arrive, and the input manager compares it
    // with `previous` once a frame. A press and its release arriving between two of those updates
    // would cancel out, and a tap shorter than a frame would never be seen. So a change that would
    // undo a transition no update has seen yet waits in `deferred` and is made right after the
    // next update (`ApplyDeferred`): the tap reaches that update as a press, and the one after it
    // as a release. A key held across frames is unaffected.
    template <i32 N>
    struct button_states
    {
        static constexpr i32 count = N;

        static constexpr bool InRange(i32 index) noexcept { return index >= 0 && index < N; }

        // For the window callbacks: an index outside the arrays changes nothing.
        void SetCurrent(i32 index, bool down) noexcept
        {
            if (!InRange(index)) return;
            const u8 state = down ? 1 : 0;
            if (deferred[index] != no_change)
                // A third event before the update: back to the state the update will see, the
                // waiting change is void; otherwise it still waits.
                deferred[index] = state == current[index] ? no_change : (state ? goes_down : goes_up);
            else if (current[index] != previous[index] && state == previous[index])
                deferred[index] = state ? goes_down : goes_up;
            else
                current[index] = state;
        }

        // After an update has compared the states: the changes that waited for it arrive.
        void ApplyDeferred() noexcept
        {
            for (i32 i = 0; i < N; ++i)
            {
                if (deferred[i] == no_change) continue;
                current[i] = deferred[i] == goes_down ? 1 : 0;
                deferred[i] = no_change;
            }
        }

        bool WentDown(i32 index) const noexcept { return InRange(index) && current[index] == 1 && previous[index] != 1; }
        bool Held(i32 index) const noexcept { return InRange(index) && current[index] == 1 && previous[index] == 1; }
        bool WentUp(i32 index) const noexcept { return InRange(index) && current[index] == 0 && previous[index] != 0; }
        bool Down(i32 index) const noexcept { return InRange(index) && current[index] == 1; }

        std::array<u8, N> previous{};
        std::array<u8, N> current{};
        std::array<binding, N> bindings{};

        enum deferred_change : u8 { no_change = 0, goes_down = 1, goes_up = 2 };
        std::array<u8, N> deferred{};
    };

    class Keyboard_Controls : public instance, public button_states<key_count>
    {
    public:
        static constexpr type::info typedef_v{.guid = 0x3d256687f69f8b91, .kind = keyboard_device, .name = "Keyboard_Controls"};

        // A key event the window reported, which happened at `at` on the window's clock, if known.
        void Report(i32 key, bool down, std::optional<f64> at) noexcept
        {
            SetCurrent(key, down);
            times.Note(key, down, at);
        }

        key_down_times<key_count> times;
    };

    // The cursor positions the window reported between two frames: how many (each a change
    // of place), and the time from the first to the last of them by the display server's
    // clock, in seconds; none where the display server tells no times.
    struct cursor_reports
    {
        u32 count = 0;
        std::optional<f32> span;
    };

    class Mouse_Controls : public instance, public button_states<mouse_button_count>
    {
    public:
        static constexpr type::info typedef_v{.guid = 0x352d53f46451bb4c, .kind = mouse_device, .name = "Mouse_Controls"};

        // Window pixels; the camera takes the mouse movement as current - previous.
        glm::vec2 previous_cursor{0.0f, 0.0f};
        glm::vec2 current_cursor{0.0f, 0.0f};
        // The reports that brought the cursor from previous to current.
        cursor_reports reports;
    };

    // One reading of a gamepad in GLFW's gamepad order.
    struct gamepad_state
    {
        std::array<u8, gamepad_button_count> buttons{};
        std::array<f32, gamepad_axis_count> axes{};
    };

    class Gamepad_Controls : public instance, public button_states<gamepad_button_count>
    {
    public:
        static constexpr type::info typedef_v{.guid = 0x84cb857b6c59300e, .kind = gamepad_device, .name = "Gamepad_Controls"};

        // Takes a reading: stick axes inside the dead zone become 0 and a deflected stick
        // holds its thumb button down, so stick actions can be bound like buttons.
        void Apply(const gamepad_state& state) noexcept;

        // Forgets a joystick that went away: nothing stays held and the sticks are centred.
        void Disconnect() noexcept;

        std::array<f32, gamepad_axis_count> axes{};
        i32 joystick_id = no_joystick;
    };
}
