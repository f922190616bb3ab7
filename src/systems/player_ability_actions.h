/*
 * Declares eight input actions, each pairing a compile-time guid and name with an OnAction
 * handler. None adds a data member, so whatever must outlast one call is kept elsewhere:
 * player_camera_system, for one, reads PlayerActiveStatus and PlayerFPSStatus from
 * player_controller.
 */
#pragma once
#include "platform/input_action.h"

// Input actions of the player units' abilities: jumping, grabbing and letting go of crates,
// first-person aiming and its shot, and switching control between the units. Each does
// nothing while the game is paused.

struct Jump_Action : corvane::input::action::instance
{
    // No two actions here share a guid or a name.
    static constexpr corvane::input::action::type::info typedef_v{.guid = 0x76f11232ac2c8e09, .name = "Jump_Action"};
    using corvane::input::action::instance::instance;
    void OnAction(const f32& dt);
};

struct Lift_Action : corvane::input::action::instance
{
    static constexpr corvane::input::action::type::info typedef_v{.guid = 0x1a0714c2dd6ca4bc, .name = "Lift_Action"};
    using corvane::input::action::instance::instance;
    void OnAction(const f32& dt);
};

struct Release_Action : corvane::input::action::instance
{
    static constexpr corvane::input::action::type::info typedef_v{.guid = 0xa7d44597593a6535, .name = "Release_Action"};
    using corvane::input::action::instance::instance;
    void OnAction(const f32& dt);
};

struct PushPull_Action : corvane::input::action::instance
{
    static constexpr corvane::input::action::type::info typedef_v{.guid = 0x9ab9f608c310c67c, .name = "PushPull_Action"};
    using corvane::input::action::instance::instance;
    void OnAction(const f32& dt);
};

// While PlayerFPSStatus is set, FollowUnit returns before it touches the radius or the mesh, so
// neither is corrected there during aiming.
struct Enable_FPS_Action : corvane::input::action::instance
{
    static constexpr corvane::input::action::type::info typedef_v{.guid = 0xb64bf003ff4c2ca6, .name = "Enable_FPS_Action"};
    using corvane::input::action::instance::instance;
    void OnAction(const f32& dt);
};

struct Disable_FPS_Action : corvane::input::action::instance
{
    static constexpr corvane::input::action::type::info typedef_v{.guid = 0xa4ee5ab78b066d13, .name = "Disable_FPS_Action"};
    using corvane::input::action::instance::instance;
    // Once PlayerFPSStatus is clear, FollowUnit writes the mesh's Active again, showing the unit
    // unless it is controlled and its eye is within 0.9 of its box.
    void OnAction(const f32& dt);
};

// Also refused while a dialogue has taken the camera.
struct Toggle_Players : corvane::input::action::instance
{
    static constexpr corvane::input::action::type::info typedef_v{.guid = 0x99d9953c823d0c80, .name = "Toggle_Players"};
    using corvane::input::action::instance::instance;
    // FollowUnit counts a unit as controlled only when PlayerActiveStatus and its camera's Active
    // are both set. Run with a step of 0, it pulls a radius of 5 in to a goal of 3 but leaves it
    // at 5 for a goal of 8.
    void OnAction(const f32& dt);
};

struct Play_AbilitySFX : corvane::input::action::instance
{
    static constexpr corvane::input::action::type::info typedef_v{.guid = 0xcd81b2943bf6a9fa, .name = "Play_AbilitySFX"};
    using corvane::input::action::instance::instance;
    void OnAction(const f32& dt);
};
