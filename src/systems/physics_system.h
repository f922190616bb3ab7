#pragma once
#include "ecs/event.h"
#include "ecs/query.h"
#include "ecs/system.h"

#include <functional>
#include <optional>
#include <vector>

namespace corvane { struct Vector3f; }
namespace corvane::component { struct entity; }
struct transform;
struct rigidforce;
struct rigidbody;
struct rotation;
struct mass;
struct boundingbox;
struct offset;
struct player_controller;
struct player_interaction;
struct particle_emitter;

// Moves every body with a rigid force: gravity, forces and momentum with friction, velocity
// from momentum, the controlled character turning toward where it goes, the rest and falling
// events, and the body's leaf in the bounding-volume tree. Collisions are resolved after it,
// by the collision system, on the same fields.
struct physics_system : corvane::system::instance
{
    static constexpr auto typedef_v = corvane::system::type::update{.guid = 0x2e2c3a93be3a747f, .name = "physics_system"};

    using corvane::system::instance::instance;

    // Raised every frame for every body but the controlled, moving character.
    struct Event_OnStatic : corvane::event::instance<corvane::component::entity&>
    {
        static constexpr corvane::event::type::info typedef_v{0x1f8373228e2ff20d};
    };
    // Raised every frame the controlled, moving character goes down.
    struct Event_OnFalling : corvane::event::instance<corvane::component::entity&>
    {
        static constexpr corvane::event::type::info typedef_v{0x06f0846ffe1708a4};
    };

    static constexpr f32 gravity = -15.8f;
    // One step integrates at most this long: a longer one would carry bodies through what
    // they stand on. A frame is covered by as many equal steps as it needs, with the contacts
    // resolved between them...
    static constexpr f32 max_step = 0.1f;
    // ...up to this many: a longer frame (a stall, or the first one, which covers start-up)
    // loses the rest of its time rather than cost many frames' worth of physics at once.
    static constexpr u32 max_steps_per_frame = 20;
    // The most of one frame's time the game lives through.
    static constexpr f32 longest_frame = max_step * max_steps_per_frame;
    static constexpr f32 max_moment_xz = 10.0f;
    static constexpr f32 max_moment_y = 25.0f;
    static constexpr f32 max_speed = 2.6f;
    // Below this in magnitude a component counts as zero.
    static constexpr f32 zero_epsilon = 1e-5f;
    static constexpr f32 turn_rate = 360.0f; // degrees per second
    static constexpr f32 turn_dead_band = 5.0f;
    static constexpr f32 falling_speed = -0.01f;
    static constexpr f32 landing_puff = 0.5f; // emitter lifetime of the dust on landing

    // The row of one body; absent components are null.
    struct body
    {
        corvane::component::entity& entity;
        transform& place;
        rigidforce& force;
        rigidbody* motion = nullptr;
        rotation* facing = nullptr;
        const mass* weight = nullptr;
        const boundingbox* box = nullptr;
        offset* shift = nullptr;        // moved instead of the position for a child
        bool is_child = false;
        player_controller* controller = nullptr;
        const player_interaction* interaction = nullptr;
        particle_emitter* emitter = nullptr;
    };

    // How a frame of dt seconds is covered: `count` steps of `length` seconds each.
    struct step_plan
    {
        u32 count = 1;
        f32 length = 0.0f;
    };
    static step_plan PlanSteps(f32 dt) noexcept;

    void OnSystemCreated();
    void OnUpdate();
    void OnPause(const bool& pause) { paused = pause; }

    // A walk through part of the coming frame: `push` momentum a second, from `from` seconds
    // into the frame for `seconds`. Each step of the frame gives the body the push of the time
    // it shares with the walk, topping its momentum up to the speed limit and no further, so the
    // body walks for that time and then slows as after any walk. A walk reaching past the time
    // the frame lives (see `longest_frame`) is moved back into it, and shortened to it.
    void WalkWithin(u32 global_index, const corvane::Vector3f& push, f32 from, f32 seconds);

    // One step of `dt` seconds for every body, with `steps_left` more to come in this frame.
    void Step(f32 dt, u32 steps_left = 0);
    void UpdateEntity(const body& row, f32 dt, u32 steps_left = 0);

    // Moves each component of v toward zero by `step`; not clamped, so a component smaller
    // than the step flips sign and keeps trembling around zero by less than the step.
    static void Damp(corvane::Vector3f& v, f32 step) noexcept;

    // Whether the player is steering: W, A, S or D held, or the left stick pushed. The
    // input layer answers it; while nothing does, the character never turns.
    std::function<bool()> steering_held;
    // Runs between two steps of one frame, so that what a step moved is resolved before the
    // next moves it on: the collision system's pass, which it sets when it is created. The
    // frame's last step is resolved by that system's own update, after the input actions.
    std::function<void()> between_steps;

private:
    struct timed_walk
    {
        u32 global_index;
        f32 push_x;
        f32 push_z;
        f32 from;
        f32 seconds;
    };

    void Turn(rotation& facing, const corvane::Vector3f& velocity, f32 dt) const;
    // The walks' pushes for the body in the step from `m_step_start` lasting `dt`.
    void FeedWalks(const body& row, f32 dt);

    std::optional<corvane::query::instance> m_query;
    // The walks of the coming frame, usually none; dropped once its steps are done.
    std::vector<timed_walk> m_walks;
    f32 m_step_start = 0.0f;
};
