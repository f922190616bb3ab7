/*
 * Declares input handlers in two shapes: the keys receive the span they were held for, while the
 * stick and mouse handlers receive the frame's seconds. The structs add no state of their own; a
 * call searches for the player rows afresh and writes its result into the components found there,
 * such as momentum, pose or camera angles.
 */
#pragma once
#include "platform/input_action.h"

// Input actions that walk the controlled player unit and orbit its camera. Each does nothing
// while the game is paused. A key walks for the part of the frame it was down; the stick, read
// once a frame, walks the whole frame.

struct Keyboard_EntityMovement_Forward : corvane::input::action::instance
{
    static constexpr corvane::input::action::type::info typedef_v{.guid = 0xa5fdb108952f3cc6, .name = "Keyboard_EntityMovement_Forward"};
    using corvane::input::action::instance::instance;
    // Unlike the other three keys, this one queries for a rigidbody too, so a unit without one is
    // not matched here.
    void OnAction(const corvane::input::action::held_span& span);
};

struct Keyboard_EntityMovement_Backwards : corvane::input::action::instance
{
    static constexpr corvane::input::action::type::info typedef_v{.guid = 0x01e3f0b271668933, .name = "Keyboard_EntityMovement_Backwards"};
    using corvane::input::action::instance::instance;
    void OnAction(const corvane::input::action::held_span& span);
};

struct Keyboard_EntityMovement_Left : corvane::input::action::instance
{
    static constexpr corvane::input::action::type::info typedef_v{.guid = 0xad1de7aa5bce9bd2, .name = "Keyboard_EntityMovement_Left"};
    using corvane::input::action::instance::instance;
    // Has no effect while a crate is pushed or pulled.
    void OnAction(const corvane::input::action::held_span& span);
};

struct Keyboard_EntityMovement_Right : corvane::input::action::instance
{
    static constexpr corvane::input::action::type::info typedef_v{.guid = 0x7e56f30c062ff734, .name = "Keyboard_EntityMovement_Right"};
    using corvane::input::action::instance::instance;
    void OnAction(const corvane::input::action::held_span& span);
};

struct Mouse_Camera_Rotate : corvane::input::action::instance
{
    static constexpr corvane::input::action::type::info typedef_v{.guid = 0x83781044fb302160, .name = "Mouse_Camera_Rotate"};
    using corvane::input::action::instance::instance;
    // The cursor's motion is normalised: a move of (3, 4) has length 5 and gives 0.6 and 0.8 of
    // the turn, as does (30, 40).
    void OnAction(const f32& dt);
};

struct Gamepad_EntityMovement : corvane::input::action::instance
{
    static constexpr corvane::input::action::type::info typedef_v{.guid = 0x4164ee31aaba554e, .name = "Gamepad_EntityMovement"};
    using corvane::input::action::instance::instance;
    // The query requires a boundingbox because a held crate's reach is measured from it.
    void OnAction(const f32& dt);
};

struct Gamepad_Camera_Rotate : corvane::input::action::instance
{
    static constexpr corvane::input::action::type::info typedef_v{.guid = 0x523a08d6524b2c63, .name = "Gamepad_Camera_Rotate"};
    using corvane::input::action::instance::instance;
    void OnAction(const f32& dt);
};
