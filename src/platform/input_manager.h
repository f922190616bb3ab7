#pragma once
#include "ecs/event.h"
#include "ecs/fwd.h"
#include "platform/input_action.h"
#include "platform/input_devices.h"

#include <array>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

namespace corvane::input
{
    // What one frame reads from outside the engine before the devices are compared.
    struct frame_poll
    {
        // The cursor in window pixels; none while there is no window.
        std::optional<glm::vec2> cursor;
        // The positions the window reported since the last frame.
        device::cursor_reports cursor_reports;
        // A joystick with a gamepad mapping is in use; without one the gamepad pass is skipped.
        bool gamepad_connected = false;
        // Its reading; none when it could not be read, which leaves the gamepad as it was.
        std::optional<device::gamepad_state> gamepad;
    };

    // Keyboard, mouse and gamepad states and the actions bound to them. The window's callbacks
    // write the current states; once a frame `Update` turns the differences from the previous
    // frame into input events and actions, then makes previous equal to current. A key or
    // button pressed and released between two updates is seen by one update as a press and by
    // the next as a release (see `device::button_states`); the key's `down` actions run on the
    // first of them, with the time it was down (see `device::key_down_times`).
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
        ~manager();
        manager(const manager&) = delete;
        manager& operator=(const manager&) = delete;

        // Once a frame, before the window's events are polled: reads the cursor and the
        // gamepad, then runs the frame's transitions.
        void Update();
        void Update(const frame_poll& poll);

        // Runs the actions bound to (index, device, kind) with the frame time, or with the span
        // of the frame the key was down.
        void RunActions(i32 index, u64 device, u64 kind, const f32* dt);
        void RunActions(i32 index, u64 device, u64 kind, const action::held_span& span);

        // Index into `action_calls` and `actions`, or -1 when the guid is not registered.
        i64 FindAction(u64 guid) const;

        template <typename T>
        u64 RegisterAction();

        // Appends the guid to the device's binding of the key or button; nothing for an
        // unknown device, an index outside its arrays, or a kind or slot out of range.
        void BindAction(u64 guid, i32 index, u64 device, u64 kind, u64 slot);

        // The binding record of a key or button, or null.
        device::binding* FindBinding(u64 device, i32 index);

        bool IsKeyPress(i32 key) const;
        bool IsKeyPressDown(i32 key) const;
        bool IsKeyPressUp(i32 key) const;
        bool IsGamepadButtonPressUp(i32 button) const;
        bool IsGamepadButtonPressDown(i32 button) const;
        bool IsMousePress(i32 button) const;
        bool IsMouseDown(i32 button) const;

        struct device_entry
        {
            const device::type::info* record;
            std::unique_ptr<device::instance> device;
        };
        struct action_call
        {
            details::action_function call;
            action::instance* object;
        };
        using action_deleter = void (*)(action::instance*);
        struct action_entry
        {
            const action::type::info* record;
            std::unique_ptr<action::instance, action_deleter> object;
        };

        std::unordered_map<u64, std::size_t> device_index;
        std::vector<device_entry> devices;
        std::unordered_map<u64, std::size_t> action_index;
        std::vector<action_call> action_calls;
        std::vector<action_entry> actions;
        device::Keyboard_Controls* keyboard = nullptr;
        device::Mouse_Controls* mouse = nullptr;
        device::Gamepad_Controls* gamepad = nullptr;

    private:
        template <typename T>
        T* AddDevice();

        void UpdateKeyboard(const action::held_span* frame);
        void UpdateMouse(const frame_poll& poll, const action::held_span* frame);
        void UpdateGamepad(const frame_poll& poll, const action::held_span* frame);
        // The span of this frame a key was down, from the times the window told; without them,
        // the whole frame while the key is held, as the walks always went.
        std::optional<action::held_span> DownSpan(i32 key, f32 dt) const;

        // The keyboard's shares of the frame the transitions of this update come from.
        std::array<device::down_share, device::key_count> m_key_shares{};
        bool m_key_shares_timed = false;

        coordinator::instance& m_coordinator;
    };

    template <typename T>
    u64 manager::RegisterAction()
    {
        constexpr u64 guid = T::typedef_v.guid;
        action_entry entry{&T::typedef_v, {new T(m_coordinator), [](action::instance* object) { delete static_cast<T*>(object); }}};
        action_calls.reserve(action_calls.size() + 1);
        actions.push_back(std::move(entry));
        // A guid registered twice keeps finding its first action.
        action_index.emplace(guid, actions.size() - 1);
        action_calls.push_back({&details::ActionThunk<T>, actions.back().object.get()});
        return guid;
    }
}
