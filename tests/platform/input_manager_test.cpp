/*
 * Drives the input manager inside a coordinator world, with device states and polls set by hand
 * instead of a window. Listeners and probe actions append to one shared log, so comparing it
 * checks both what an update did and in which order. An update compares a slot's previous and
 * current state, raises the event, runs the bound actions and then moves the previous state on.
 * Key and mouse changes are therefore set before the update that handles them, while gamepad
 * buttons arrive in the poll itself.
 */
#include "ecs/coordinator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace
{
    using namespace corvane;
    using input::frame_poll;
    using input::device::gamepad_state;

    // What the probes below saw, in order: "<action>:<dt>" or "<event>(<code>,<flag>)".
    std::vector<std::string> seen;

    // Registration takes an action as a type, so the guid is a template parameter: every
    // instantiation is a separate action with an id of its own, which its log entries begin with.
    template <u64 Guid>
    struct probe : input::action::instance
    {
        static constexpr input::action::type::info typedef_v{.guid = Guid, .name = "probe"};
        using input::action::instance::instance;
        void OnAction(const f32& dt) { seen.push_back(std::to_string(Guid) + ":" + std::to_string(dt)); }
    };
    using press_probe = probe<1>;
    using held_probe = probe<2>;
    using release_probe = probe<3>;
    using other_probe = probe<4>;

    // The entry a probe writes in the fixture's frames. std::to_string prints six decimals, so
    // Ran(1) is "1:0.250000"; the 0.25 here must stay equal to the frame time the fixture sets.
    std::string Ran(u64 guid) { return std::to_string(guid) + ":" + std::to_string(0.25f); }

    // Turns the four key and mouse events into log entries such as "KeyClicked(87,true)". They
    // share the log with the probes, which is how a test can tell that an event came before its
    // action.
    struct event_listener
    {
        void OnKeyClicked(const u64& code, const bool& flag) { Log("KeyClicked", code, flag); }
        void OnKeyPressed(const u64& code, const bool& flag) { Log("KeyPressed", code, flag); }
        void OnMouseClicked(const u64& code, const bool& flag) { Log("MouseClicked", code, flag); }
        void OnMousePressed(const u64& code, const bool& flag) { Log("MousePressed", code, flag); }
        static void Log(const char* name, u64 code, bool flag)
        {
            seen.push_back(std::string(name) + "(" + std::to_string(code) + "," + (flag ? "true" : "false") + ")");
        }
    };

    // A world whose input manager has the three probes registered, hears every input event,
    // and runs its frames with a known frame time.
    struct input_world
    {
        std::unique_ptr<coordinator::instance> world = std::make_unique<coordinator::instance>();
        // Refers into the world above, so the world has to be declared, and thereby constructed,
        // before it.
        input::manager& input = world->input_manager;
        event_listener listener;

        input_world()
        {
            // The log is global and would otherwise still hold the entries of the test before.
            seen.clear();
            world->frame_clock.dt = 0.25f;
            // The order of registration matters: the FindAction test expects index 0 for the press
            // probe and 3 for the other probe.
            world->RegisterAction<press_probe>();
            world->RegisterAction<held_probe>();
            world->RegisterAction<release_probe>();
            world->RegisterAction<other_probe>();
            using M = input::manager;
            world->event_manager.Subscribe<M::KeyClicked, event_listener, &event_listener::OnKeyClicked>(listener);
            world->event_manager.Subscribe<M::KeyPressed, event_listener, &event_listener::OnKeyPressed>(listener);
            world->event_manager.Subscribe<M::MouseClicked, event_listener, &event_listener::OnMouseClicked>(listener);
            world->event_manager.Subscribe<M::MousePressed, event_listener, &event_listener::OnMousePressed>(listener);
        }

        // Binds the three probes to one key or button, one per kind.
        void BindProbes(u64 device, i32 index)
        {
            // Only the kind of transition differs between the three bindings, so the guid in the
            // log (1, 2 or 3) tells which transition the update saw.
            world->BindAction(press_probe::typedef_v.guid, index, device, input::press, input::no_modifier);
            world->BindAction(held_probe::typedef_v.guid, index, device, input::held, input::no_modifier);
            world->BindAction(release_probe::typedef_v.guid, index, device, input::release, input::no_modifier);
        }

        // A frame with a still cursor (so the middle button is left alone) and, when given, a
        // gamepad reading.
        void Frame(std::optional<gamepad_state> pad = std::nullopt)
        {
            frame_poll poll;
            if (pad)
            {
                // A readable gamepad needs both fields. Connected without a reading is a separate
                // case, a state that could not be read, and the test for it builds its own poll.
                poll.gamepad_connected = true;
                poll.gamepad = pad;
            }
            input.Update(poll);
        }
    };

    // One slot's state on both sides of an update, and the complete log expected from it; an extra
    // entry fails the case just as a missing one does.
    struct transition_case
    {
        const char* label;
        u64 device;
        i32 index;
        u8 previous;
        u8 current;
        std::vector<std::string> expected;
    };

    class DeviceTransitions : public ::testing::TestWithParam<transition_case> {};

    TEST_P(DeviceTransitions, RaiseTheirEventThenRunTheBoundActions)
    {
        const auto& c = GetParam();
        input_world w;
        w.BindProbes(c.device, c.index);

        std::optional<gamepad_state> pad;
        switch (c.device)
        {
        // Keyboard and mouse states are written straight into the arrays, which gives any pair of
        // previous and current without running earlier frames.
        case input::keyboard_device:
            w.input.keyboard->previous[c.index] = c.previous;
            w.input.keyboard->current[c.index] = c.current;
            break;
        case input::mouse_device:
            w.input.mouse->previous[c.index] = c.previous;
            w.input.mouse->current[c.index] = c.current;
            break;
        default:
            // The gamepad's current state is read from the poll during the update, so only the
            // previous one is set directly. Without a joystick id the reading would be ignored.
            w.input.gamepad->joystick_id = 0;
            w.input.gamepad->previous[c.index] = c.previous;
            pad = gamepad_state{};
            pad->buttons[c.index] = c.current;
            break;
        }

        w.Frame(pad);

        EXPECT_EQ(seen, c.expected);
        const auto& states = c.device == input::keyboard_device ? w.input.keyboard->previous[c.index]
                           : c.device == input::mouse_device    ? w.input.mouse->previous[c.index]
                                                                : w.input.gamepad->previous[c.index];
        EXPECT_EQ(states, c.current) << "the previous state takes the current one";
    }

    // The devices raise events on different transitions: a key when it goes down, a mouse button
    // when it comes up, and both while held. For the gamepad the listener hears nothing, so only
    // the actions show. Indices 348, 7 and 14 are the last valid ones of their devices.
    INSTANTIATE_TEST_SUITE_P(Table, DeviceTransitions, ::testing::Values(
        transition_case{"key_went_down", input::keyboard_device, 87, 0, 1, {"KeyClicked(87,true)", Ran(1)}},
        transition_case{"key_held", input::keyboard_device, 87, 1, 1, {"KeyPressed(87,false)", Ran(2)}},
        transition_case{"key_went_up", input::keyboard_device, 87, 1, 0, {Ran(3)}},
        transition_case{"key_up", input::keyboard_device, 87, 0, 0, {}},
        transition_case{"highest_key_went_down", input::keyboard_device, 348, 0, 1, {"KeyClicked(348,true)", Ran(1)}},
        transition_case{"mouse_went_down", input::mouse_device, 0, 0, 1, {Ran(1)}},
        transition_case{"mouse_held", input::mouse_device, 1, 1, 1, {"MousePressed(1,false)", Ran(2)}},
        transition_case{"mouse_went_up", input::mouse_device, 0, 1, 0, {"MouseClicked(0,true)", Ran(3)}},
        transition_case{"highest_mouse_button_went_up", input::mouse_device, 7, 1, 0, {"MouseClicked(7,true)", Ran(3)}},
        transition_case{"pad_went_down", input::gamepad_device, 1, 0, 1, {Ran(1)}},
        transition_case{"pad_held", input::gamepad_device, 4, 1, 1, {Ran(2)}},
        transition_case{"pad_went_up", input::gamepad_device, 14, 1, 0, {Ran(3)}},
        transition_case{"pad_up", input::gamepad_device, 0, 0, 0, {}}),
        [](const auto& info) { return std::string(info.param.label); });

    TEST(InputFrames, HoldingAKeyForThreeFramesThenReleasingIt)
    {
        input_world w;
        w.BindProbes(input::keyboard_device, 'W');
        std::vector<std::vector<std::string>> frames;

        // Set once for all three frames: an update leaves the current state alone, so the second
        // and third find the key down before and after, which makes it held. 'W' is the 87 in the
        // expected events.
        w.input.keyboard->SetCurrent('W', true);
        EXPECT_TRUE(w.input.IsKeyPress('W')) << "the press is visible in the frame it was polled";
        for (int frame = 0; frame < 3; ++frame)
        {
            // Cleared before each update so that every entry of `frames` holds one update's log.
            seen.clear();
            w.Frame();
            frames.push_back(seen);
        }
        // The last update left the previous state down, so clearing the current one makes the
        // release visible to a query before the next update runs.
        w.input.keyboard->SetCurrent('W', false);
        EXPECT_TRUE(w.input.IsKeyPressUp('W'));
        seen.clear();
        w.Frame();
        frames.push_back(seen);

        const std::vector<std::vector<std::string>> expected{
            {"KeyClicked(87,true)", Ran(1)},
            {"KeyPressed(87,false)", Ran(2)},
            {"KeyPressed(87,false)", Ran(2)},
            {Ran(3)},
        };
        EXPECT_EQ(frames, expected);
        EXPECT_FALSE(w.input.IsKeyPressUp('W')) << "after the update the release is old news";
    }

    // Window events that arrive between two updates ('+' press, '-' release), then what each of
    // the next three updates raises and runs.
    struct between_updates_case
    {
        const char* label;
        u64 device;
        bool held_before;
        const char* events;
        std::vector<std::vector<std::string>> frames;
    };

    class EventsBetweenUpdates : public ::testing::TestWithParam<between_updates_case> {};

    TEST_P(EventsBetweenUpdates, AreSeenInOrderOneUpdateAtATime)
    {
        const auto& c = GetParam();
        input_world w;
        // These indices are written into the expected events as 87 and 0, so the table has to
        // change with them.
        const i32 index = c.device == input::keyboard_device ? 'W' : 0;
        w.BindProbes(c.device, index);
        auto set = [&](bool down) {
            if (c.device == input::keyboard_device)
                w.input.keyboard->SetCurrent(index, down);
            else
                w.input.mouse->SetCurrent(index, down);
        };
        if (c.held_before)
        {
            set(true);
            // Two updates are needed: the first handles the press, the second a held frame. The
            // events then start from a key that is down in both states.
            w.Frame();
            w.Frame();
        }

        // No update runs between these changes, so the device has to remember a press or release
        // that a later change would otherwise overwrite.
        for (const char* e = c.events; *e; ++e) set(*e == '+');
        std::vector<std::vector<std::string>> frames;
        for (int frame = 0; frame < 3; ++frame)
        {
            // Also drops what the set-up frames of a case held before have logged.
            seen.clear();
            w.Frame();
            frames.push_back(seen);
        }
        EXPECT_EQ(frames, c.frames);
    }

    const std::string key_went_down = "KeyClicked(87,true)";
    const std::string key_held = "KeyPressed(87,false)";

    // A transition that has come and gone is kept, and the final state follows one update later.
    // "+-" gives press, release, nothing. "+-+-" ends up as well and gives the same. "+-+" ends
    // down, so the press is followed by held and the release between is not seen. A held key with
    // "-+" gives release, press, held.
    INSTANTIATE_TEST_SUITE_P(Table, EventsBetweenUpdates, ::testing::Values(
        between_updates_case{"key_tap", input::keyboard_device, false, "+-", {{key_went_down, Ran(1)}, {Ran(3)}, {}}},
        between_updates_case{"key_double_tap_counts_once", input::keyboard_device, false, "+-+-", {{key_went_down, Ran(1)}, {Ran(3)}, {}}},
        between_updates_case{"key_tap_into_hold", input::keyboard_device, false, "+-+", {{key_went_down, Ran(1)}, {key_held, Ran(2)}, {key_held, Ran(2)}}},
        between_updates_case{"held_key_released_and_pressed_again", input::keyboard_device, true, "-+",
                             {{Ran(3)}, {key_went_down, Ran(1)}, {key_held, Ran(2)}}},
        between_updates_case{"held_key_released", input::keyboard_device, true, "-", {{Ran(3)}, {}, {}}},
        between_updates_case{"key_held_on", input::keyboard_device, true, "", {{key_held, Ran(2)}, {key_held, Ran(2)}, {key_held, Ran(2)}}},
        between_updates_case{"mouse_click", input::mouse_device, false, "+-", {{Ran(1)}, {"MouseClicked(0,true)", Ran(3)}, {}}},
        between_updates_case{"mouse_press", input::mouse_device, false, "+", {{Ran(1)}, {"MousePressed(0,false)", Ran(2)}, {"MousePressed(0,false)", Ran(2)}}}),
        [](const auto& info) { return std::string(info.param.label); });

    // The queries must agree with the actions on a tap. Both changes arrive before the first
    // update, which handles the press and leaves the release to be seen until the second update
    // has run.
    TEST(InputFrames, ATapShorterThanAFrameIsAPressForOneFrameAndAReleaseForTheNext)
    {
        constexpr i32 enter_key = 257;
        input_world w;
        w.input.keyboard->SetCurrent(enter_key, true);
        w.input.keyboard->SetCurrent(enter_key, false);
        EXPECT_TRUE(w.input.IsKeyPress(enter_key)) << "scripts asking in the frame the tap was polled see it go down";
        w.Frame();
        EXPECT_TRUE(w.input.IsKeyPressUp(enter_key)) << "and see it come up in the next";
        EXPECT_FALSE(w.input.IsKeyPress(enter_key));
        w.Frame();
        EXPECT_FALSE(w.input.IsKeyPressUp(enter_key));
    }

    TEST(InputFrames, MovingTheCursorHoldsTheMiddleButtonUntilItIsReleased)
    {
        input_world w;
        // The middle slot doubles as the sign of cursor movement, so its bindings run when the
        // cursor moves, without a button event.
        w.BindProbes(input::mouse_device, input::device::mouse_middle);

        frame_poll poll;
        poll.cursor = glm::vec2{10.0f, 20.0f};
        w.input.Update(poll);
        EXPECT_EQ(w.input.mouse->current_cursor, glm::vec2(10.0f, 20.0f));
        EXPECT_EQ(w.input.mouse->previous_cursor, glm::vec2(0.0f, 0.0f)) << "both cursors start at the origin";
        EXPECT_EQ(seen, (std::vector<std::string>{Ran(1)})) << "the first movement is a press of the middle slot";

        // The same poll again, so the cursor has not moved. The slot stays down all the same: a
        // still cursor does not release it, and the frames count as held.
        for (int still_frame = 0; still_frame < 2; ++still_frame)
        {
            seen.clear();
            w.input.Update(poll);
            EXPECT_EQ(seen, (std::vector<std::string>{"MousePressed(2,false)", Ran(2)})) << still_frame;
        }
        EXPECT_EQ(w.input.mouse->previous_cursor, w.input.mouse->current_cursor);

        // Letting go takes an explicit change of the slot. The poll still has the old position, so
        // the update finds no movement that would press it again.
        w.input.mouse->SetCurrent(input::device::mouse_middle, false);
        seen.clear();
        w.input.Update(poll);
        EXPECT_EQ(seen, (std::vector<std::string>{"MouseClicked(2,true)", Ran(3)}));
    }

    // A frame's cursor reports are its own: the next frame without any has none.
    TEST(InputFrames, TheCursorReportsAreTheFramesOwn)
    {
        input_world w;
        frame_poll poll;
        poll.cursor = glm::vec2{10.0f, 20.0f};
        poll.cursor_reports = {4, 0.5f};
        w.input.Update(poll);
        EXPECT_EQ(w.input.mouse->reports.count, 4u);
        EXPECT_EQ(w.input.mouse->reports.span, 0.5f);
        // This poll carries no reports, and the update replaces the stored ones instead of adding
        // to them; otherwise the count would still be 4 and the span 0.5.
        w.Frame();
        EXPECT_EQ(w.input.mouse->reports.count, 0u);
        EXPECT_FALSE(w.input.mouse->reports.span);
    }

    TEST(InputFrames, NoCursorReadingLeavesTheCursorAndTheMiddleButtonAlone)
    {
        input_world w;
        // Set by hand while the previous cursor is still at the origin. The two differ, yet the
        // middle slot must stay up, because movement is judged only when a poll brings a cursor.
        w.input.mouse->current_cursor = {5.0f, 5.0f};
        w.Frame();
        EXPECT_EQ(w.input.mouse->current_cursor, glm::vec2(5.0f, 5.0f));
        EXPECT_EQ(w.input.mouse->current[input::device::mouse_middle], 0);
    }

    // Which modifier slots are collected, with the timing that follows from the keyboard pass
    // copying keys in ascending order.
    struct modifier_case
    {
        const char* label;
        u64 device;
        i32 index;
        u64 slot;
        // -1 when the case touches no modifier key.
        i32 modifier;
        u8 modifier_previous;
        u8 modifier_current;
        bool runs;
    };

    class ModifierSlots : public ::testing::TestWithParam<modifier_case> {};

    TEST_P(ModifierSlots, RunOnlyWhileTheirModifierIsHeld)
    {
        const auto& c = GetParam();
        input_world w;
        w.world->BindAction(press_probe::typedef_v.guid, c.index, c.device, input::press, c.slot);
        if (c.modifier >= 0)
        {
            // Both states are written directly, since the cases turn on whether the modifier was
            // already down in the frame before or has only just gone down.
            w.input.keyboard->previous[c.modifier] = c.modifier_previous;
            w.input.keyboard->current[c.modifier] = c.modifier_current;
        }
        if (c.device == input::keyboard_device)
            w.input.keyboard->SetCurrent(c.index, true);
        else
            w.input.mouse->SetCurrent(c.index, true);

        w.Frame();

        // Searches the log instead of comparing all of it, because the key itself and a modifier
        // that is down add events of their own.
        const bool ran = std::find(seen.begin(), seen.end(), Ran(1)) != seen.end();
        EXPECT_EQ(ran, c.runs);
    }

    constexpr i32 shift = input::device::key_left_shift;
    constexpr i32 control = input::device::key_left_control;
    constexpr i32 alt = input::device::key_left_alt;

    // A slot counts its modifier as held by the previous state. 'F' is key 70 and is handled
    // before the higher modifier keys are copied, so a control key pressed in the same frame still
    // reads as up and the action does not run.
    INSTANTIATE_TEST_SUITE_P(Table, ModifierSlots, ::testing::Values(
        modifier_case{"no_modifier_slot_always", input::keyboard_device, 'F', input::no_modifier, -1, 0, 0, true},
        modifier_case{"control_held_since_last_frame", input::keyboard_device, 'F', input::left_control_slot, control, 1, 1, true},
        modifier_case{"control_down_in_the_same_frame", input::keyboard_device, 'F', input::left_control_slot, control, 0, 1, false},
        modifier_case{"control_not_down", input::keyboard_device, 'F', input::left_control_slot, -1, 0, 0, false},
        modifier_case{"shift_held", input::keyboard_device, 'F', input::left_shift_slot, shift, 1, 1, true},
        modifier_case{"alt_held", input::keyboard_device, 'F', input::left_alt_slot, alt, 1, 1, true},
        modifier_case{"wrong_modifier_held", input::keyboard_device, 'F', input::left_alt_slot, shift, 1, 1, false},
        modifier_case{"spare_slot_never", input::keyboard_device, 'F', input::spare_slot, shift, 1, 1, false},
        // Mouse bindings are collected after the keyboard pass has copied the modifier: a
        // modifier that went down in the same frame already counts as held.
        modifier_case{"mouse_sees_a_fresh_shift", input::mouse_device, 0, input::left_shift_slot, shift, 0, 1, true},
        modifier_case{"mouse_without_shift", input::mouse_device, 0, input::left_shift_slot, -1, 0, 0, false}),
        [](const auto& info) { return std::string(info.param.label); });

    struct dead_zone_case
    {
        const char* label;
        // Axes 0 and 1 are the left stick, 2 and 3 the right stick, 4 and 5 the triggers.
        i32 axis;
        f32 value;
        f32 stored;
        i32 thumb_down; // the pseudo-button set, or -1
    };

    class GamepadDeadZone : public ::testing::TestWithParam<dead_zone_case> {};

    TEST_P(GamepadDeadZone, CentresSmallStickValuesAndHoldsTheThumbOfADeflectedStick)
    {
        const auto& c = GetParam();
        input_world w;
        w.input.gamepad->joystick_id = 0;
        gamepad_state pad;
        pad.axes[c.axis] = c.value;

        w.Frame(pad);

        EXPECT_EQ(w.input.gamepad->axes[c.axis], c.stored);
        // Both thumbs are checked, so a stick that pressed the other one's pseudo-button would
        // fail too.
        for (i32 thumb : {input::device::gamepad_left_thumb, input::device::gamepad_right_thumb})
            EXPECT_EQ(w.input.gamepad->current[thumb], thumb == c.thumb_down ? 1 : 0) << thumb;
    }

    // The edge belongs to the live range: -0.2 is kept and -0.19 becomes 0. Kept values are not
    // rescaled, so 0.5 stays 0.5. A live axis presses its stick's pseudo-button, 9 for the left
    // and 10 for the right, whichever of the two axes moved. Triggers pass through unchanged, even
    // at 0.1.
    INSTANTIATE_TEST_SUITE_P(Table, GamepadDeadZone, ::testing::Values(
        dead_zone_case{"small_left_x", 0, 0.1f, 0.0f, -1},
        dead_zone_case{"left_x", 0, 0.5f, 0.5f, 9},
        dead_zone_case{"left_y_at_the_edge", 1, -0.2f, -0.2f, 9},
        dead_zone_case{"left_y_inside", 1, -0.19f, 0.0f, -1},
        dead_zone_case{"right_x_at_the_edge", 2, 0.2f, 0.2f, 10},
        dead_zone_case{"right_y", 3, -1.0f, -1.0f, 10},
        dead_zone_case{"trigger_has_no_dead_zone", 4, 0.1f, 0.1f, -1},
        dead_zone_case{"trigger_sets_no_thumb", 5, 1.0f, 1.0f, -1}),
        [](const auto& info) { return std::string(info.param.label); });

    // The poll says connected and has button 0 down, but the device has no joystick id. The id
    // decides: the reading is not even copied into the current state.
    TEST(Gamepad, WithoutAJoystickNothingIsReadOrRun)
    {
        input_world w;
        w.BindProbes(input::gamepad_device, 0);
        gamepad_state pad;
        pad.buttons[0] = 1;

        w.Frame(pad);

        EXPECT_TRUE(seen.empty());
        EXPECT_EQ(w.input.gamepad->current[0], 0);
        EXPECT_FALSE(w.input.IsGamepadButtonPressDown(0));
    }

    TEST(Gamepad, AnUnreadableStateKeepsTheButtonsAsTheyWere)
    {
        input_world w;
        w.BindProbes(input::gamepad_device, 0);
        w.input.gamepad->joystick_id = 2;
        gamepad_state pad;
        pad.buttons[0] = 1;
        w.Frame(pad);
        seen.clear();

        // Connected, but without a reading. The button went down in the frame before and both its
        // states stay down, so this update runs the held action and not the release.
        frame_poll unreadable;
        unreadable.gamepad_connected = true;
        w.input.Update(unreadable);

        EXPECT_EQ(seen, (std::vector<std::string>{Ran(2)})) << "still held";
    }

    // Reading and copying happen within one update, so from outside the two states are equal. A
    // query can therefore tell that a button is held, but it misses the moment of release, unlike
    // on the keyboard, where changes wait for the next update.
    TEST(Gamepad, BetweenUpdatesPreviousEqualsCurrent)
    {
        input_world w;
        w.input.gamepad->joystick_id = 0;
        gamepad_state pad;
        pad.buttons[3] = 1;
        w.Frame(pad);

        EXPECT_TRUE(w.input.IsGamepadButtonPressDown(3)) << "held right after the update that read it";
        EXPECT_TRUE(w.world->IsGamepadButtonPressDown(3));
        EXPECT_FALSE(w.input.IsGamepadButtonPressDown(2));
        EXPECT_FALSE(w.input.IsGamepadButtonPressUp(3));

        w.Frame(gamepad_state{});
        EXPECT_FALSE(w.input.IsGamepadButtonPressUp(3)) << "the release is copied in the same update";
    }

    TEST(Gamepad, DisconnectingForgetsHeldButtonsAndSticks)
    {
        input_world w;
        w.input.gamepad->joystick_id = 1;
        gamepad_state pad;
        pad.buttons[3] = 1;
        // Far outside the dead zone, so the update also presses the left thumb's pseudo-button,
        // which disconnecting has to release along with the real one.
        pad.axes[0] = 0.9f;
        w.Frame(pad);

        w.input.gamepad->Disconnect();

        EXPECT_EQ(w.input.gamepad->joystick_id, input::device::no_joystick);
        EXPECT_FALSE(w.input.IsGamepadButtonPressDown(3));
        EXPECT_FALSE(w.input.IsGamepadButtonPressDown(input::device::gamepad_left_thumb));
        EXPECT_EQ(w.input.gamepad->axes[0], 0.0f);
    }

    TEST(StateQueries, AnswerPerDeviceAndTransition)
    {
        input_world w;
        // The states are written by hand and no update runs, since one would move the previous
        // states on and the transitions would be gone.
        auto& keys = *w.input.keyboard;
        keys.previous[1] = 0; keys.current[1] = 1; // went down
        keys.previous[2] = 1; keys.current[2] = 1; // held
        keys.previous[3] = 1; keys.current[3] = 0; // went up
        auto& mouse = *w.input.mouse;
        // Button 0 has just gone down and button 1 is held. IsMousePress tells them apart;
        // IsMouseDown reads the current state alone and accepts both, unlike IsKeyPressDown, which
        // wants the key down in both states.
        mouse.previous[0] = 0; mouse.current[0] = 1;
        mouse.previous[1] = 1; mouse.current[1] = 1;

        EXPECT_TRUE(w.input.IsKeyPress(1));
        EXPECT_FALSE(w.input.IsKeyPress(2));
        EXPECT_TRUE(w.input.IsKeyPressDown(2));
        EXPECT_FALSE(w.input.IsKeyPressDown(1));
        EXPECT_TRUE(w.input.IsKeyPressUp(3));
        EXPECT_FALSE(w.input.IsKeyPressUp(2));
        EXPECT_TRUE(w.world->IsMousePress(0));
        EXPECT_FALSE(w.world->IsMousePress(1));
        EXPECT_TRUE(w.world->IsMouseDown(0)) << "down whatever the previous frame";
        EXPECT_TRUE(w.world->IsMouseDown(1));
        EXPECT_FALSE(w.world->IsMouseDown(2));
    }

    TEST(StateQueries, IndicesOutsideTheArraysAnswerFalseAndChangeNothing)
    {
        input_world w;
        // Filled so that a valid index would answer true to the held queries and to both mouse
        // queries. An index wrapped or clamped into the arrays would then show up as a wrong true.
        w.input.keyboard->current.fill(1);
        w.input.keyboard->previous.fill(1);
        w.input.mouse->current.fill(1);
        w.input.mouse->previous.fill(0);
        w.input.gamepad->current.fill(1);
        w.input.gamepad->previous.fill(1);

        // 349, 8 and 15 are the sizes of the three arrays and so the first indices past their
        // ends.
        for (i32 key : {-1, 349, 100000})
        {
            EXPECT_FALSE(w.input.IsKeyPressDown(key)) << key;
            EXPECT_FALSE(w.input.IsKeyPress(key)) << key;
            EXPECT_FALSE(w.input.IsKeyPressUp(key)) << key;
        }
        for (i32 button : {-1, 8})
        {
            EXPECT_FALSE(w.input.IsMousePress(button)) << button;
            EXPECT_FALSE(w.input.IsMouseDown(button)) << button;
        }
        for (i32 button : {-1, 15})
        {
            EXPECT_FALSE(w.input.IsGamepadButtonPressDown(button)) << button;
            EXPECT_FALSE(w.input.IsGamepadButtonPressUp(button)) << button;
        }

        // The whole array is compared, so a write that landed on some other key is noticed. Mouse
        // button 7 below is the neighbour of the refused 8.
        const auto keys_before = w.input.keyboard->current;
        w.input.keyboard->SetCurrent(-1, false);
        w.input.keyboard->SetCurrent(349, false);
        w.input.mouse->SetCurrent(8, false);
        EXPECT_EQ(w.input.keyboard->current, keys_before);
        EXPECT_TRUE(w.input.IsMouseDown(7));
    }

    // What the `down` probe was given: "<seconds> from <from>", or "<seconds> whole".
    std::vector<std::string> spans;

    // Stands in for actions bound to `down`, which receive a span of the frame where the other
    // probes receive the bare frame time. Its entries go to a log of their own, and one for a
    // whole frame leaves out `from`.
    struct span_probe : input::action::instance
    {
        static constexpr input::action::type::info typedef_v{.guid = 5, .name = "span probe"};
        using input::action::instance::instance;
        void OnAction(const input::action::held_span& span)
        {
            spans.push_back(std::to_string(span.seconds) + (span.whole ? " whole" : " from " + std::to_string(span.from)));
        }
    };

    // Span and Whole build the text the probe writes; they must keep the same format, as the
    // entries are compared as strings.
    std::string Span(f32 seconds, f32 from) { return std::to_string(seconds) + " from " + std::to_string(from); }
    std::string Whole(f32 seconds) { return std::to_string(seconds) + " whole"; }

    struct span_world : input_world
    {
        span_world()
        {
            spans.clear();
            world->RegisterAction<span_probe>();
            world->BindAction(span_probe::typedef_v.guid, 'W', input::keyboard_device, input::down, input::no_modifier);
        }

        // As the window system goes: the update, then the poll's key events, which end the
        // keys' frame at `poll` seconds of the window's clock.
        void TimedFrame(f64 poll, std::vector<std::pair<f64, bool>> events = {})
        {
            // The update comes first, so it works on the key times closed by the call before.
            // Events passed to one call show up in the spans of the next.
            Frame();
            for (const auto& [at, down] : events) input.keyboard->Report('W', down, at);
            input.keyboard->times.EndFrame(poll);
        }
    };

    // Frames of 0.25 s by the frame clock and 1 s by the window's: the share of each the key
    // was down is a share of the frame time.
    TEST(InputFrames, DownActionsRunForThePartOfEachFrameTheKeyWasDown)
    {
        span_world w;
        // The key is down for 0.5 to 1.0 of the first second. The next update turns that half into
        // 0.125 s of its 0.25 s, starting at 0.125. Then follow a whole frame, the quarter before
        // 2.25 (0.0625 from 0), and 3.25 to 3.5 (0.0625 from 0.0625). The sixth call finds the key
        // up throughout and adds nothing.
        w.TimedFrame(1.0, {{0.5, true}});
        w.TimedFrame(2.0);
        w.TimedFrame(3.0, {{2.25, false}});
        w.TimedFrame(4.0, {{3.25, true}, {3.5, false}});
        w.TimedFrame(5.0);
        w.TimedFrame(6.0);
        const std::vector<std::string> expected{Span(0.125f, 0.125f), Whole(0.25f), Span(0.0625f, 0.0f), Span(0.0625f, 0.0625f)};
        EXPECT_EQ(spans, expected);
    }

    // Without the window's times (no window polls), `down` actions run while the key is held,
    // for the whole frame.
    TEST(InputFrames, UntimedKeysRunDownActionsOnTheFramesTheyAreHeld)
    {
        // A tap is a press in one update and a release in the next, so it has no held frame and
        // runs nothing. Of the three frames held later, the first is the press, which leaves two
        // whole spans.
        span_world w;
        w.input.keyboard->SetCurrent('W', true);
        w.input.keyboard->SetCurrent('W', false);
        w.Frame();
        w.Frame();
        EXPECT_TRUE(spans.empty()) << "a tap between two updates";
        w.input.keyboard->SetCurrent('W', true);
        for (int frame = 0; frame < 3; ++frame) w.Frame();
        w.input.keyboard->SetCurrent('W', false);
        w.Frame();
        EXPECT_EQ(spans, (std::vector<std::string>{Whole(0.25f), Whole(0.25f)}));
    }

    struct bad_binding_case
    {
        const char* label;
        i32 index;
        u64 device;
        u64 kind;
        u64 slot;
    };

    class BadBindings : public ::testing::TestWithParam<bad_binding_case> {};

    TEST_P(BadBindings, BindNothing)
    {
        const auto& c = GetParam();
        input_world w;
        w.world->BindAction(press_probe::typedef_v.guid, c.index, c.device, c.kind, c.slot);

        std::size_t bound = 0;
        // Adds up the lists of all indices, kinds and slots of a device, so a refused binding that
        // ended up in some other list is counted too.
        const auto count = [&](const auto& bindings) {
            for (const auto& binding : bindings)
                for (const auto& kind : binding.lists)
                    for (const auto& slot : kind) bound += slot.size();
        };
        count(w.input.keyboard->bindings);
        count(w.input.mouse->bindings);
        count(w.input.gamepad->bindings);
        EXPECT_EQ(bound, 0u);
    }

    // One value per row is out of range and the rest are valid, so a row fails only through the
    // check it is named after.
    INSTANTIATE_TEST_SUITE_P(Table, BadBindings, ::testing::Values(
        bad_binding_case{"negative_key", -1, input::keyboard_device, input::press, 0},
        bad_binding_case{"key_past_the_end", 349, input::keyboard_device, input::press, 0},
        bad_binding_case{"mouse_button_past_the_end", 8, input::mouse_device, input::press, 0},
        bad_binding_case{"gamepad_button_past_the_end", 15, input::gamepad_device, input::press, 0},
        bad_binding_case{"unknown_device", 0, 3, input::press, 0},
        bad_binding_case{"unknown_kind", 0, input::keyboard_device, input::binding_kind_count, 0},
        bad_binding_case{"unknown_slot", 0, input::keyboard_device, input::press, 5}),
        [](const auto& info) { return std::string(info.param.label); });

    TEST(Actions, FindActionGivesTheRegistrationIndexOrMinusOne)
    {
        input_world w;
        EXPECT_EQ(w.input.FindAction(press_probe::typedef_v.guid), 0);
        EXPECT_EQ(w.input.FindAction(other_probe::typedef_v.guid), 3);
        EXPECT_EQ(w.input.FindAction(0xdeadbeef), -1);

        // The repeated registration still returns the guid and adds a fifth entry to the four of
        // the fixture, but a lookup stops at the first match. Actions and their calls have to grow
        // together.
        EXPECT_EQ(w.world->RegisterAction<press_probe>(), press_probe::typedef_v.guid);
        EXPECT_EQ(w.input.FindAction(press_probe::typedef_v.guid), 0) << "a second registration keeps the first index";
        EXPECT_EQ(w.input.actions.size(), w.input.action_calls.size());
        EXPECT_EQ(w.input.actions.size(), 5u);
    }

    TEST(Actions, RunInBindOrderOncePerOccurrenceSkippingUnknownGuids)
    {
        input_world w;
        const auto bind = [&](u64 guid) { w.world->BindAction(guid, 'Q', input::keyboard_device, input::press, input::no_modifier); };
        // All five go into the same list. Guid 4 was registered last but bound first, so the log
        // shows bind order, and its second binding makes it run twice. The two guids without an
        // action are passed over without stopping those behind them.
        bind(other_probe::typedef_v.guid);
        bind(0xdeadbeef);
        bind(input::device::binding::unused_guid);
        bind(press_probe::typedef_v.guid);
        bind(other_probe::typedef_v.guid);
        w.input.keyboard->SetCurrent('Q', true);

        w.Frame();

        EXPECT_EQ(seen, (std::vector<std::string>{"KeyClicked(81,true)", Ran(4), Ran(1), Ran(4)}));
    }

    TEST(Actions, RunActionsOutsideTheDevicesDoesNothing)
    {
        input_world w;
        const f32 dt = 1.0f;
        // Calls the runner directly, past the checks made when binding. One argument per call is
        // out of range: the index, the device, then the kind.
        w.input.RunActions(-1, input::keyboard_device, input::press, &dt);
        w.input.RunActions(0, 7, input::press, &dt);
        w.input.RunActions(0, input::keyboard_device, 9, &dt);
        EXPECT_TRUE(seen.empty());
    }
}
