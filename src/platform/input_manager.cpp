/*
 * Turns the state of keyboard, mouse and gamepad into action calls and events once per update. The
 * polling `Update` gathers cursor and gamepad into a `frame_poll` and hands it to the other one,
 * which compares each button's current and previous state, picks the press, held or release case
 * and runs the guids bound to it. A guid leads through `action_index` to an entry in
 * `action_calls`. The keyboard goes first, since bindings of all three devices test its modifier
 * keys, and waiting taps are let in last.
 */
#include "platform/input_manager.h"

#include "ecs/coordinator.h"
#include "platform/window_system.h"

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include <cmath>

namespace corvane::input
{
    // The device arrays are indexed by GLFW's codes, so their sizes must match: one slot short and
    // the last code would fall outside `InRange` and be dropped.
    static_assert(device::key_count == GLFW_KEY_LAST + 1);
    static_assert(device::mouse_button_count == GLFW_MOUSE_BUTTON_LAST + 1);
    static_assert(device::gamepad_button_count == GLFW_GAMEPAD_BUTTON_LAST + 1);
    static_assert(device::gamepad_axis_count == GLFW_GAMEPAD_AXIS_LAST + 1);
    static_assert(device::no_joystick > GLFW_JOYSTICK_LAST);

    namespace
    {
        // The cursor, and the reports the window collected since the last frame, which start
        // over from here.
        void ReadCursor(coordinator::instance& world, frame_poll& poll)
        {
            window_system* windows = world.GetSystem<window_system>();
            if (!windows) return;
            // Taken before the window is tested, so the collected reports start over even on a
            // frame that can't read the cursor.
            poll.cursor_reports = windows->TakeCursorReports();
            if (!windows->window) return;
            double x = 0.0, y = 0.0;
            glfwGetCursorPos(windows->window, &x, &y);
            poll.cursor = glm::vec2{static_cast<f32>(x), static_cast<f32>(y)};
        }

        void ReadGamepad(const device::Gamepad_Controls* gamepad, frame_poll& poll)
        {
            if (!gamepad || gamepad->joystick_id == device::no_joystick) return;
            if (!glfwJoystickIsGamepad(gamepad->joystick_id)) return;
            // Set before the reading is tried: if that fails, `UpdateGamepad` still runs with the
            // last states, and a button that was down keeps running its held actions.
            poll.gamepad_connected = true;
            GLFWgamepadstate state;
            if (!glfwGetGamepadState(gamepad->joystick_id, &state)) return;
            device::gamepad_state reading;
            for (i32 b = 0; b < device::gamepad_button_count; ++b) reading.buttons[b] = state.buttons[b] == GLFW_PRESS ? 1 : 0;
            for (i32 a = 0; a < device::gamepad_axis_count; ++a) reading.axes[a] = state.axes[a];
            poll.gamepad = reading;
        }
    }

    manager::manager(coordinator::instance& world) : m_coordinator(world)
    {
        // The other input events are registered by their first subscriber.
        world.event_manager.RegisterEvent<KeyPressed>();
        world.event_manager.RegisterEvent<MousePressed>();
        keyboard = AddDevice<device::Keyboard_Controls>();
        mouse = AddDevice<device::Mouse_Controls>();
        gamepad = AddDevice<device::Gamepad_Controls>();
    }

    manager::~manager()
    {
        // Calls point into the action objects: drop them first.
        action_calls.clear();
        action_index.clear();
        actions.clear();
    }

    template <typename T>
    T* manager::AddDevice()
    {
        auto owned = std::make_unique<T>();
        T* device = owned.get();
        devices.push_back({&T::typedef_v, std::move(owned)});
        // The index is worked out after the push, so the first device gets 0; it holds only as
        // long as no earlier entry leaves `devices`.
        device_index.emplace(T::typedef_v.guid, devices.size() - 1);
        return device;
    }

    void manager::Update()
    {
        frame_poll poll;
        ReadCursor(m_coordinator, poll);
        ReadGamepad(gamepad, poll);
        Update(poll);
    }

    void manager::Update(const frame_poll& poll)
    {
        // Every action of this frame gets the address of this one copy of the frame time.
        const action::held_span frame(m_coordinator.frame_clock.dt);
        // Once this has run, the keys' previous states match their current ones, so a shift
        // pressed this frame already counts as held for mouse and gamepad bindings.
        UpdateKeyboard(&frame);
        UpdateMouse(poll, &frame);
        UpdateGamepad(poll, &frame);
        // The second half of taps shorter than a frame; the gamepad is read here, not by
        // callbacks, so it has none.
        if (keyboard) keyboard->ApplyDeferred();
        if (mouse) mouse->ApplyDeferred();
    }

    // Keys are copied in ascending order, so the modifier keys (340 and up) still hold last
    // frame's state while lower keys collect their bindings: a modifier slot of those keys
    // needs the modifier held since the previous frame.
    //
    // A key's `down` actions run before its others: W walks before it drags a crate.
    void manager::UpdateKeyboard(const action::held_span* frame)
    {
        if (!keyboard) return;
        auto& keys = *keyboard;
        m_key_shares_timed = keys.times.Take(m_key_shares);
        for (i32 k = 0; k < keys.count; ++k)
        {
            const u64 code = static_cast<u64>(k);
            if (const std::optional<action::held_span> span = DownSpan(k, frame->seconds)) RunActions(k, keyboard_device, down, *span);
            if (keys.current[k] == 1 && keys.previous[k] == 0)
            {
                m_coordinator.event_manager.BroadcastEvent<KeyClicked>(code, true);
                RunActions(k, keyboard_device, press, *frame);
            }
            else if (keys.current[k] == 1 && keys.previous[k] == 1)
            {
                m_coordinator.event_manager.BroadcastEvent<KeyPressed>(code, false);
                RunActions(k, keyboard_device, held, *frame);
            }
            else if (keys.current[k] == 0 && keys.previous[k] == 1)
            {
                RunActions(k, keyboard_device, release, *frame);
            }
            // Copied only after the actions, so a press handler asking `IsKeyPress` about its own
            // key still gets true; on the next frame the same state reads as held.
            keys.previous[k] = keys.current[k];
        }
    }

    std::optional<action::held_span> manager::DownSpan(i32 key, f32 dt) const
    {
        // Without times only the two ends of the frame are known: the press and release frames
        // give nothing, the ones between count whole.
        if (!m_key_shares_timed)
        {
            if (!keyboard->Held(key)) return std::nullopt;
            return action::held_span(dt);
        }
        const device::down_share& share = m_key_shares[key];
        if (share.whole) return action::held_span(dt);
        if (!(share.held > 0.0f)) return std::nullopt;
        // Shares are fractions of the frame: held 0.25 from 0.5 with a dt of 0.016 gives 0.004 s
        // starting 0.008 s in.
        return action::held_span(share.held * dt, share.from * dt);
    }

    void manager::UpdateMouse(const frame_poll& poll, const action::held_span* dt)
    {
        if (!mouse) return;
        auto& buttons = *mouse;
        buttons.reports = poll.cursor_reports;
        if (poll.cursor)
        {
            buttons.previous_cursor = buttons.current_cursor;
            buttons.current_cursor = *poll.cursor;
            // Only a middle-button release clears this again, so camera rotation keeps running
            // (turning by the movement, often zero) until then.
            if (buttons.current_cursor != buttons.previous_cursor) buttons.current[device::mouse_middle] = 1;
        }
        // Runs after the cursor is taken in, so the first movement is a middle-button press in
        // this same frame and held from the next.
        for (i32 b = 0; b < buttons.count; ++b)
        {
            const u64 code = static_cast<u64>(b);
            if (buttons.current[b] == 1 && buttons.previous[b] == 0)
            {
                RunActions(b, mouse_device, press, *dt);
            }
            else if (buttons.current[b] == 1 && buttons.previous[b] == 1)
            {
                m_coordinator.event_manager.BroadcastEvent<MousePressed>(code, false);
                RunActions(b, mouse_device, held, *dt);
            }
            else if (buttons.current[b] == 0 && buttons.previous[b] == 1)
            {
                // A mouse click is told on release, whereas `KeyClicked` goes out on the press.
                m_coordinator.event_manager.BroadcastEvent<MouseClicked>(code, true);
                RunActions(b, mouse_device, release, *dt);
            }
            buttons.previous[b] = buttons.current[b];
        }
    }

    void manager::UpdateGamepad(const frame_poll& poll, const action::held_span* dt)
    {
        // Returning here leaves states and axes as they were and runs no release; `Disconnect` is
        // what clears them.
        if (!gamepad || gamepad->joystick_id == device::no_joystick || !poll.gamepad_connected) return;
        auto& buttons = *gamepad;
        if (poll.gamepad) buttons.Apply(*poll.gamepad);
        for (i32 b = 0; b < buttons.count; ++b)
        {
            if (buttons.current[b] == 1 && buttons.previous[b] == 0)
                RunActions(b, gamepad_device, press, *dt);
            else if (buttons.current[b] == 1 && buttons.previous[b] == 1)
                RunActions(b, gamepad_device, held, *dt);
            else if (buttons.current[b] == 0 && buttons.previous[b] == 1)
                RunActions(b, gamepad_device, release, *dt);
            buttons.previous[b] = buttons.current[b];
        }
    }

    void manager::RunActions(i32 index, u64 device, u64 kind, const f32* dt)
    {
        RunActions(index, device, kind, action::held_span(*dt));
    }

    void manager::RunActions(i32 index, u64 device, u64 kind, const action::held_span& span)
    {
        const device::binding* binding = FindBinding(device, index);
        if (!binding) return;
        // `GetActions` returns a copy with the modifiers already judged, so a handler may bind
        // more actions during the loop; those wait for a later call.
        for (const u64 guid : binding->GetActions(kind, *this))
        {
            const i64 found = FindAction(guid);
            // Binding doesn't ask whether a guid is registered; one that isn't is passed over
            // here.
            if (found < 0 || static_cast<std::size_t>(found) >= action_calls.size()) continue;
            const action_call& entry = action_calls[static_cast<std::size_t>(found)];
            entry.call(entry.object, &span);
        }
    }

    i64 manager::FindAction(u64 guid) const
    {
        const auto found = action_index.find(guid);
        return found == action_index.end() ? -1 : static_cast<i64>(found->second);
    }

    // Null stands for an unknown device or an index out of range, and callers then do nothing.
    device::binding* manager::FindBinding(u64 device, i32 index)
    {
        switch (device)
        {
        case keyboard_device: return keyboard && keyboard->InRange(index) ? &keyboard->bindings[index] : nullptr;
        case mouse_device: return mouse && mouse->InRange(index) ? &mouse->bindings[index] : nullptr;
        case gamepad_device: return gamepad && gamepad->InRange(index) ? &gamepad->bindings[index] : nullptr;
        default: return nullptr;
        }
    }

    void manager::BindAction(u64 guid, i32 index, u64 device, u64 kind, u64 slot)
    {
        if (device::binding* binding = FindBinding(device, index)) binding->AddAction(guid, kind, slot);
    }

    // A press or release shows only while the two states differ, which ends when the update has
    // passed that key. `IsMouseDown` reads the current state alone, so it is true for a new press
    // and a held button alike.
    bool manager::IsKeyPress(i32 key) const { return keyboard && keyboard->WentDown(key); }
    bool manager::IsKeyPressDown(i32 key) const { return keyboard && keyboard->Held(key); }
    bool manager::IsKeyPressUp(i32 key) const { return keyboard && keyboard->WentUp(key); }
    bool manager::IsGamepadButtonPressUp(i32 button) const { return gamepad && gamepad->WentUp(button); }
    bool manager::IsGamepadButtonPressDown(i32 button) const { return gamepad && gamepad->Held(button); }
    bool manager::IsMousePress(i32 button) const { return mouse && mouse->WentDown(button); }
    bool manager::IsMouseDown(i32 button) const { return mouse && mouse->Down(button); }
}

namespace corvane::input::device
{
    // Duplicates are kept: a guid bound twice to one list runs twice.
    void binding::AddAction(u64 guid, u64 kind, u64 slot)
    {
        if (kind >= binding_kind_count || slot >= binding_slot_count) return;
        lists[kind][slot].push_back(guid);
    }

    std::vector<u64> binding::GetActions(u64 kind, const manager& input) const
    {
        std::vector<u64> guids;
        if (kind >= binding_kind_count) return guids;
        const auto collect = [&](u64 slot) {
            for (const u64 guid : lists[kind][slot])
                if (guid != unused_guid) guids.push_back(guid);
        };
        // Modifier lists add to this one and don't replace it: with 5 in slot 0 and 7 in the left
        // shift slot, the key gives {5} alone and {5, 7} with shift held.
        collect(no_modifier);
        if (input.IsKeyPressDown(key_left_shift)) collect(left_shift_slot);
        if (input.IsKeyPressDown(key_left_control)) collect(left_control_slot);
        if (input.IsKeyPressDown(key_left_alt)) collect(left_alt_slot);
        return guids;
    }

    void Gamepad_Controls::Apply(const gamepad_state& state) noexcept
    {
        // The copy must come before the thumb flags below, as it overwrites all buttons; a centred
        // stick thus lets its flag go unless the button itself is down.
        current = state.buttons;
        axes = state.axes;
        // Each axis is judged alone: (0.1, 0.5) becomes (0, 0.5), which still counts as deflected.
        // Axes 4 and 5, the triggers, stay as read.
        for (i32 a = 0; a < 4; ++a)
            if (std::abs(axes[a]) < stick_dead_zone) axes[a] = 0.0f;
        if (axes[0] != 0.0f || axes[1] != 0.0f) current[gamepad_left_thumb] = 1;
        if (axes[2] != 0.0f || axes[3] != 0.0f) current[gamepad_right_thumb] = 1;
    }

    void Gamepad_Controls::Disconnect() noexcept
    {
        joystick_id = no_joystick;
        // Clearing both at once leaves no transition to see, so buttons down at that moment get no
        // release action.
        previous.fill(0);
        current.fill(0);
        axes.fill(0.0f);
    }
}
