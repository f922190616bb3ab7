#pragma once
#include "platform/input_action.h"

// Gamepad actions that walk and click the menu buttons. Menus work while the game is paused,
// so these act then too; without the UI system they do nothing.

struct SelectUIButton : corvane::input::action::instance
{
    static constexpr corvane::input::action::type::info typedef_v{.guid = 0x0e35dece412bda87, .name = "SelectUIButton"};
    using corvane::input::action::instance::instance;
    void OnAction(const f32& dt);
};

struct PrevButton : corvane::input::action::instance
{
    static constexpr corvane::input::action::type::info typedef_v{.guid = 0x4a7dc63706a26095, .name = "PrevButton"};
    using corvane::input::action::instance::instance;
    void OnAction(const f32& dt);
};

struct NextButton : corvane::input::action::instance
{
    static constexpr corvane::input::action::type::info typedef_v{.guid = 0xc6cc853de1f38c73, .name = "NextButton"};
    using corvane::input::action::instance::instance;
    void OnAction(const f32& dt);
};

// Steps the selection by the left stick.
struct GamepadLeftStick_Button : corvane::input::action::instance
{
    static constexpr corvane::input::action::type::info typedef_v{.guid = 0x45eb1126dd797ca1, .name = "GamepadLeftStick_Button"};
    using corvane::input::action::instance::instance;
    void OnAction(const f32& dt);
};

// Steps the selection by the right stick.
struct GamepadRghtStick_Button : corvane::input::action::instance
{
    static constexpr corvane::input::action::type::info typedef_v{.guid = 0xd595c0408bca5d98, .name = "GamepadRghtStick_Button"};
    using corvane::input::action::instance::instance;
    void OnAction(const f32& dt);
};
