#include "systems/physics_system.h"

#include "components/collision.h"
#include "components/core.h"
#include "components/hierarchy.h"
#include "components/particles.h"
#include "components/physics.h"
#include "components/player.h"
#include "components/spatial.h"
#include "ecs/coordinator.h"
#include "renderer/debug_system.h"
#include "systems/component_query.h"
#include "systems/direction_angles.h"
#include "systems/sound_system.h"

#include <algorithm>
#include <cmath>

namespace
{
    using corvane::Vector3f;

    bool IsZero(const Vector3f& v) noexcept
    {
        constexpr f32 e = physics_system::zero_epsilon;
        return std::fabs(v.x) <= e && std::fabs(v.y) <= e && std::fabs(v.z) <= e;
    }

    void AddScaled(Vector3f& to, const Vector3f& v, f32 scale) noexcept
    {
        to.x += v.x * scale;
        to.y += v.y * scale;
        to.z += v.z * scale;
    }

    // Strict comparison: a component exactly at the threshold survives.
    void ApplyDeadZone(Vector3f& v, const Vector3f& threshold) noexcept
    {
        if (threshold.x > std::fabs(v.x)) v.x = 0.0f;
        if (threshold.y > std::fabs(v.y)) v.y = 0.0f;
        if (threshold.z > std::fabs(v.z)) v.z = 0.0f;
    }

    template <typename T>
    T* RowOf(T* column, u32 row) noexcept { return column ? column + row : nullptr; }
}

void physics_system::OnSystemCreated()
{
    using corvane::type_list;
    m_query = corvane::systems::BuildQuery<
        type_list<transform, corvane::component::entity, rigidforce>,
        type_list<boundingbox, mass, rigidbody, rotation, player_controller, player_interaction, name, child, offset, particle, particle_emitter>,
        type_list<prefab>>(coordinator.component_manager);
}

void physics_system::OnUpdate()
{
    // The tree follows entities made, deleted or moved since the last frame before anything
    // moves or asks it, and keeps doing so while the game is paused (the editor places
    // entities then).
    coordinator.tree.Refresh();
    if (paused || !m_query)
    {
        m_walks.clear();
        return;
    }

    const step_plan plan = PlanSteps(coordinator.frame_clock.dt);
    const f32 lived = plan.length * static_cast<f32>(plan.count);
    for (timed_walk& walk : m_walks)
    {
        walk.seconds = std::clamp(walk.seconds, 0.0f, lived);
        walk.from = std::clamp(walk.from, 0.0f, lived - walk.seconds);
    }
    for (u32 step = 0; step < plan.count; ++step)
    {
        if (step > 0 && between_steps) between_steps();
        m_step_start = plan.length * static_cast<f32>(step);
        Step(plan.length, plan.count - 1 - step);
    }
    m_walks.clear();
    m_step_start = 0.0f;
}

void physics_system::WalkWithin(u32 global_index, const Vector3f& push, f32 from, f32 seconds)
{
    // A span that holds no number walks nowhere.
    if (!(seconds > 0.0f) || !std::isfinite(seconds) || !std::isfinite(from)) return;
    m_walks.push_back({global_index, push.x, push.z, from, seconds});
}

void physics_system::FeedWalks(const body& row, f32 dt)
{
    Vector3f& m = row.force.Moment;
    // Enough that the step's friction leaves the momentum at the limit.
    const f32 limit = max_moment_xz + dt * row.force.DynamicFriction;
    const auto top_up = [limit](f32& moment, f32 push) {
        if (push > 0.0f) moment = std::max(moment, std::min(moment + push, limit));
        if (push < 0.0f) moment = std::min(moment, std::max(moment + push, -limit));
    };
    for (const timed_walk& walk : m_walks)
    {
        if (walk.global_index != row.entity.GlobalIndex) continue;
        const f32 shared = std::min(m_step_start + dt, walk.from + walk.seconds) - std::max(m_step_start, walk.from);
        if (!(shared > 0.0f)) continue;
        top_up(m.x, walk.push_x * shared);
        top_up(m.z, walk.push_z * shared);
    }
}

physics_system::step_plan physics_system::PlanSteps(f32 dt) noexcept
{
    // A frame that went backwards, or a clock that gave no number, moves nothing.
    if (!(dt > 0.0f)) return {};
    const f32 needed = std::ceil(dt / max_step);
    if (!(needed <= static_cast<f32>(max_steps_per_frame))) return {max_steps_per_frame, max_step};
    const u32 count = std::max(1u, static_cast<u32>(needed));
    return {count, dt / static_cast<f32>(count)};
}

void physics_system::Step(f32 dt, u32 steps_left)
{
    if (!m_query) return;
    for (corvane::archetype::instance* archetype : coordinator.Search(*m_query))
    {
        archetype->Lock();
        for (u32 key = 0; key < corvane::archetype::pool_count; ++key)
        {
            corvane::vm::instance& pool = archetype->Pool(key);
            auto* places = pool.Column<transform>();
            auto* forces = pool.Column<rigidforce>();
            auto* motions = pool.Column<rigidbody>();
            auto* facings = pool.Column<rotation>();
            auto* weights = pool.Column<mass>();
            auto* boxes = pool.Column<boundingbox>();
            auto* shifts = pool.Column<offset>();
            const bool is_child = corvane::systems::Has<child>(pool);
            auto* controllers = pool.Column<player_controller>();
            auto* interactions = pool.Column<player_interaction>();
            auto* emitters = pool.Column<particle_emitter>();
            // Rows added by event handlers during the walk are visited too: columns never move.
            for (u32 row = 0; row < pool.RowCount(); ++row)
            {
                UpdateEntity(body{
                    .entity = pool.EntityAt(row),
                    .place = places[row],
                    .force = forces[row],
                    .motion = RowOf(motions, row),
                    .facing = RowOf(facings, row),
                    .weight = RowOf(weights, row),
                    .box = RowOf(boxes, row),
                    .shift = RowOf(shifts, row),
                    .is_child = is_child,
                    .controller = RowOf(controllers, row),
                    .interaction = RowOf(interactions, row),
                    .emitter = RowOf(emitters, row),
                }, dt, steps_left);
            }
        }
        archetype->Unlock();
    }
}

void physics_system::UpdateEntity(const body& row, f32 dt, u32 steps_left)
{
    // As a whole frame's walk comes before the frame's first step.
    if (!m_walks.empty()) FeedWalks(row, dt);

    rigidforce& force = row.force;
    Vector3f& f = force.Force;
    Vector3f& m = force.Moment;

    // Gravity. The collision system clears GravityActive while the body rests on something;
    // the step after, gravity is skipped once and a character that was in the air has landed.
    if (row.weight && row.weight->Mass != 0.0f && force.GravityAffected)
    {
        if (force.GravityActive)
        {
            f.y += row.weight->Mass * gravity * dt;
        }
        else
        {
            force.GravityActive = true;
            if (row.controller)
            {
                if (!row.controller->PlayerOnGroundStatus)
                {
                    if (sound_system* sounds = coordinator.GetSystem<sound_system>()) sounds->TriggerTaggedSound("SFX_BlueLand");
                    if (row.emitter) row.emitter->EmitterLifetime = landing_puff;
                }
                row.controller->PlayerOnGroundStatus = true;
            }
        }
    }

    ApplyDeadZone(f, force.DeadZone);
    ApplyDeadZone(m, force.DeadZone);

    m.y = std::clamp(m.y, -max_moment_y, max_moment_y);

    const f32 step = dt * force.DynamicFriction;
    if (IsZero(f))
    {
        Damp(m, step);
    }
    else if (IsZero(m))
    {
        AddScaled(m, f, dt);
        Damp(f, step);
    }
    else
    {
        Damp(m, step);
        AddScaled(m, f, dt);
        Damp(f, step);
    }

    // A walk refills the momentum once a frame, up to the clamp. Clamped before friction, a
    // body walking at the clamp would move with the clamp less a frame's friction, slower the
    // longer the frame; and in a frame of several steps the steps after the first would get no
    // refill at all. So the clamp comes after friction, and lets the momentum keep, beyond the
    // limit, what friction takes in the frame's steps still to come; the body moves with no
    // more than the limit.
    const f32 carried = max_moment_xz + step * static_cast<f32>(steps_left);
    m.x = std::clamp(m.x, -carried, carried);
    m.z = std::clamp(m.z, -carried, carried);

    if (row.motion && row.weight)
    {
        const f32 weight = row.weight->Mass;
        rigidbody& motion = *row.motion;
        if (weight > 0.0f)
        {
            motion.Acceleration = {f.x / weight, f.y / weight, f.z / weight};
            motion.Velocity = {std::clamp(m.x, -max_moment_xz, max_moment_xz) / weight, m.y / weight,
                               std::clamp(m.z, -max_moment_xz, max_moment_xz) / weight};
        }
        else
        {
            motion.Acceleration = {};
            motion.Velocity = {};
        }
        motion.Velocity.x = std::clamp(motion.Velocity.x, -max_speed, max_speed);
        motion.Velocity.y = std::clamp(motion.Velocity.y, -max_speed, max_speed);
        motion.Velocity.z = std::clamp(motion.Velocity.z, -max_speed, max_speed);
        if (row.is_child && row.shift)
            AddScaled(row.shift->PositionOffset, motion.Velocity, dt);
        else
            AddScaled(row.place.Position, motion.Velocity, dt);
    }

    const bool active = row.controller && row.controller->PlayerActiveStatus && row.motion && row.facing;
    const Vector3f& v = row.motion ? row.motion->Velocity : Vector3f{};
    const bool moving = std::fabs(v.x) > 0.1f || std::fabs(v.y) > 0.04f || std::fabs(v.z) > 0.1f;
    if (active && moving)
    {
        const bool dragging = row.interaction && row.interaction->PushingOrPulling;
        if (!dragging && steering_held && steering_held()) Turn(*row.facing, v, dt);
        if (v.y < falling_speed) coordinator.event_manager.BroadcastEvent<Event_OnFalling>(row.entity);
    }
    else
    {
        coordinator.event_manager.BroadcastEvent<Event_OnStatic>(row.entity);
    }

    if (row.box) coordinator.tree.UpdateProxy(*row.box, row.place, row.entity.GlobalIndex);
}

// Turns the yaw toward the direction of travel along the shorter way, at a fixed rate and
// with a dead band. A step that would pass the direction stops on it: at a few frames a second
// one step is wider than the dead band, and the yaw would swing about the direction for good.
void physics_system::Turn(rotation& facing, const Vector3f& velocity, f32 dt) const
{
    const debug_system* frame = coordinator.GetSystem<debug_system>();
    if (!frame) return;

    f32 target = corvane::math::DirectionToEulerDegrees(*frame, velocity).y;
    if (target < 0.0f) target += 360.0f;
    f32 current = facing.Rotation.y;
    const f32 difference = std::fabs(target - current);
    const f32 wide = std::max(360.0f - difference, difference);
    if (difference > turn_dead_band)
    {
        const f32 step = turn_rate * dt;
        const f32 remaining = 360.0f - wide; // the shorter way round
        if (step >= remaining)
            current = target;
        else if ((current > target && wide > 360.0f - current + target) || (target > current && wide > target - current))
            current += step;
        else
            current -= step;
    }
    if (current > 360.0f) current -= 360.0f;
    if (current < 0.0f) current += 360.0f;
    facing.Rotation.y = current;
}

void physics_system::Damp(Vector3f& v, f32 step) noexcept
{
    for (f32* c : {&v.x, &v.y, &v.z})
    {
        if (std::fabs(*c) <= zero_epsilon) continue;
        if (*c > zero_epsilon)
            *c -= step;
        else
            *c += step;
    }
}
