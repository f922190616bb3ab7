/*
 * Connects the player's devices to the game's actions. The action types are registered with the
 * coordinator first, then a constant table ties their guids to keys and buttons, and finally the
 * physics system receives a function that tells whether the player is steering. A new action needs
 * its type in the registration list and at least one row in the table, placed with care because
 * row order sets run order.
 */
#include "app/action_registration.h"

#include "ecs/coordinator.h"
#include "platform/window_system.h"
#include "systems/physics_system.h"
#include "systems/player_ability_actions.h"
#include "systems/player_movement_actions.h"
#include "systems/ui_navigation_actions.h"

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include <array>

namespace corvane
{
    namespace
    {
        template <typename... T>
        void RegisterInOrder(coordinator::instance& world)
        {
            (world.RegisterAction<T>(), ...);
        }

        struct binding
        {
            // Identifies the action. Several rows may share one guid, as Jump_Action does for the
            // space bar and a gamepad button.
            u64 guid;
            // A GLFW key, mouse button or gamepad button, depending on the device. The ranges
            // overlap: the left mouse button and gamepad button A are both 0, so the code means
            // nothing without the device.
            i32 code;
            input::device_number device;
            input::binding_kind kind;
            // The modifier that goes with the key. Fullscreen is the one row that names one, left
            // control with F; the rest use no_modifier.
            input::binding_slot slot;
        };

        using namespace input;

        // Within one key's list the actions run in this order, and a key's `down` actions
        // before its others: W walks before it drags a crate, Space jumps before it grabs. The
        // keys walk for the time they were down in each frame, the first and last included. The
        // stick actions sit on the thumb buttons, which a deflected stick holds down.
        constexpr std::array<binding, 29> bindings{{
            {Keyboard_EntityMovement_Forward::typedef_v.guid, GLFW_KEY_W, keyboard_device, down, no_modifier},
            {Keyboard_EntityMovement_Backwards::typedef_v.guid, GLFW_KEY_S, keyboard_device, down, no_modifier},
            {Keyboard_EntityMovement_Left::typedef_v.guid, GLFW_KEY_A, keyboard_device, down, no_modifier},
            {Keyboard_EntityMovement_Right::typedef_v.guid, GLFW_KEY_D, keyboard_device, down, no_modifier},
            {PushPull_Action::typedef_v.guid, GLFW_KEY_W, keyboard_device, held, no_modifier},
            {PushPull_Action::typedef_v.guid, GLFW_KEY_S, keyboard_device, held, no_modifier},
            {Jump_Action::typedef_v.guid, GLFW_KEY_SPACE, keyboard_device, press, no_modifier},
            {Lift_Action::typedef_v.guid, GLFW_KEY_SPACE, keyboard_device, press, no_modifier},
            {Toggle_Players::typedef_v.guid, GLFW_KEY_Q, keyboard_device, press, no_modifier},
            {Toggle_Fullscreen::typedef_v.guid, GLFW_KEY_F, keyboard_device, press, left_control_slot},
            {Play_AbilitySFX::typedef_v.guid, GLFW_MOUSE_BUTTON_LEFT, mouse_device, press, no_modifier},
            {Mouse_Camera_Rotate::typedef_v.guid, GLFW_MOUSE_BUTTON_MIDDLE, mouse_device, held, no_modifier},
            {Enable_FPS_Action::typedef_v.guid, GLFW_MOUSE_BUTTON_RIGHT, mouse_device, press, no_modifier},
            {Disable_FPS_Action::typedef_v.guid, GLFW_MOUSE_BUTTON_RIGHT, mouse_device, release, no_modifier},
            {GamepadLeftStick_Button::typedef_v.guid, GLFW_GAMEPAD_BUTTON_LEFT_THUMB, gamepad_device, held, no_modifier},
            {GamepadRghtStick_Button::typedef_v.guid, GLFW_GAMEPAD_BUTTON_RIGHT_THUMB, gamepad_device, held, no_modifier},
            {Gamepad_EntityMovement::typedef_v.guid, GLFW_GAMEPAD_BUTTON_LEFT_THUMB, gamepad_device, held, no_modifier},
            {Gamepad_Camera_Rotate::typedef_v.guid, GLFW_GAMEPAD_BUTTON_RIGHT_THUMB, gamepad_device, held, no_modifier},
            {Jump_Action::typedef_v.guid, GLFW_GAMEPAD_BUTTON_B, gamepad_device, press, no_modifier},
            {Lift_Action::typedef_v.guid, GLFW_GAMEPAD_BUTTON_B, gamepad_device, press, no_modifier},
            {Enable_FPS_Action::typedef_v.guid, GLFW_GAMEPAD_BUTTON_LEFT_BUMPER, gamepad_device, press, no_modifier},
            {Disable_FPS_Action::typedef_v.guid, GLFW_GAMEPAD_BUTTON_LEFT_BUMPER, gamepad_device, release, no_modifier},
            {Toggle_Players::typedef_v.guid, GLFW_GAMEPAD_BUTTON_Y, gamepad_device, press, no_modifier},
            {Play_AbilitySFX::typedef_v.guid, GLFW_GAMEPAD_BUTTON_RIGHT_BUMPER, gamepad_device, press, no_modifier},
            {SelectUIButton::typedef_v.guid, GLFW_GAMEPAD_BUTTON_A, gamepad_device, press, no_modifier},
            {PrevButton::typedef_v.guid, GLFW_GAMEPAD_BUTTON_DPAD_LEFT, gamepad_device, press, no_modifier},
            {PrevButton::typedef_v.guid, GLFW_GAMEPAD_BUTTON_DPAD_UP, gamepad_device, press, no_modifier},
            {NextButton::typedef_v.guid, GLFW_GAMEPAD_BUTTON_DPAD_RIGHT, gamepad_device, press, no_modifier},
            {NextButton::typedef_v.guid, GLFW_GAMEPAD_BUTTON_DPAD_DOWN, gamepad_device, press, no_modifier},
        }};
    }

    // The physics system should be registered before this is called: if the lookup below gives
    // null, the steering test is left unset and nothing reports it.
    void RegisterInputActions(coordinator::instance& world)
    {
        // Release_Action is registered but bound to nothing.
        RegisterInOrder<Keyboard_EntityMovement_Forward, Keyboard_EntityMovement_Backwards, Keyboard_EntityMovement_Left,
                        Keyboard_EntityMovement_Right, Mouse_Camera_Rotate, Gamepad_EntityMovement, Gamepad_Camera_Rotate,
                        GamepadLeftStick_Button, GamepadRghtStick_Button, SelectUIButton, PrevButton, NextButton,
                        Jump_Action, Lift_Action, Release_Action, PushPull_Action, Enable_FPS_Action, Disable_FPS_Action,
                        Toggle_Fullscreen, Toggle_Players, Play_AbilitySFX>(world);

        // Binds from the top of the table down, which keeps the order described there. The table's
        // size is written out by hand: more rows than 29 fail to compile, but a size larger than
        // the rows given would leave zeroed entries that this loop binds too.
        for (const binding& entry : bindings)
            world.BindAction(entry.guid, entry.code, entry.device, entry.kind, entry.slot);

        // The controlled unit turns to face where it walks only while the player steers it: a
        // walking key or the left stick held, down at this update and the last.
        if (physics_system* physics = world.GetSystem<physics_system>())
        {
            // Captures the input manager by reference, so the world must outlive any use of this
            // function. The device pointers are read again on each call, so a keyboard or gamepad
            // that is set or cleared later is taken into account.
            physics->steering_held = [&input = world.input_manager] {
                const auto* keys = input.keyboard;
                // The null test comes first, so Held is not called without a keyboard. If W goes
                // down between updates 10 and 11, this is false at 11 and true at 12, although the
                // walking action, bound as down, already moves the unit in that first frame.
                const bool walking_keys = keys && (keys->Held(GLFW_KEY_W) || keys->Held(GLFW_KEY_A) || keys->Held(GLFW_KEY_S) || keys->Held(GLFW_KEY_D));
                // The thumb button stands for the stick here, since a deflected stick holds it
                // down. With neither device present the answer is false.
                return walking_keys || (input.gamepad && input.gamepad->Held(GLFW_GAMEPAD_BUTTON_LEFT_THUMB));
            };
        }
    }
}
