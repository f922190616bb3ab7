#include "systems/player_movement_actions.h"

#include "systems/component_query.h"
#include "systems/physics_system.h"
#include "systems/player_rows.h"

#include <algorithm>
#include <cmath>

namespace
{
    using namespace corvane;
    using players::unit_row;
    using players::walk;

    template <typename... T>
    using all = type_list<T...>;
    // Optional components sit beside the entity component, which every entity has, so they
    // never keep a row out.
    template <typename... T>
    using optional = type_list<component::entity, T...>;
    using no_prefabs = type_list<::prefab>;

    // Which way a keyboard move goes, relative to the camera's forward direction.
    enum class heading { forward, backwards, left, right };

    Vector3f Along(heading way, const Vector3f& forward) noexcept
    {
        const Vector3f right = players::RightOf(forward);
        switch (way)
        {
        case heading::forward: return forward;
        case heading::backwards: return {-forward.x, 0.0f, -forward.z};
        case heading::left: return {-right.x, 0.0f, -right.z};
        case heading::right: return right;
        }
        return forward;
    }

    bool Pushing(const unit_row& row) noexcept { return row.interaction && row.interaction->PushingOrPulling; }

    // The controlled unit, walking on its own feet: aiming in first person holds it still.
    bool MayWalk(const unit_row& row) noexcept { return row.Controlled() && !row.controller->PlayerFPSStatus; }

    // A crate within reach follows the unit that drags it with the gamepad, taking its
    // momentum and weight; one that has fallen out of reach is let go.
    void CoupleCrate(const unit_row& row, systems::entity_row& crate)
    {
        transform* crate_place = crate.Find<transform>();
        boundingbox* crate_box = crate.Find<boundingbox>();
        mass* crate_weight = crate.Find<mass>();
        rigidforce* crate_force = crate.Find<rigidforce>();
        if (!crate_place || !crate_box || !crate_weight || !crate_force) return;
        if (!players::WithinReach(*row.place, *row.box, *crate_place, *crate_box, players::keep_reach))
        {
            players::LetGo(*row.interaction);
            return;
        }
        crate_force->Moment = row.force->Moment;
        crate_force->GravityAffected = true;
        crate_force->CollisionAffected = true;
        crate_weight->Mass = row.weight->Mass;
    }

    template <typename AllOf>
    void KeyboardMove(coordinator::instance& world, const input::action::held_span& span, heading way, const char* red_walk, const char* red_push_walk)
    {
        if (world.paused) return;
        const auto query = systems::BuildQuery<AllOf, optional<player_interaction, particle_emitter>, no_prefabs>(world.component_manager);
        players::ForEachUnit(world, query, [&](const unit_row& row) {
            if (!MayWalk(row)) return walk::go_on;
            if (row.interaction) players::HeldCrate(world, *row.interaction);
            // A crate is only dragged straight forward or back.
            const bool sideways = way == heading::left || way == heading::right;
            if (sideways && Pushing(row)) return walk::go_on;
            const std::optional<Vector3f> forward = players::Forward(*row.view, *row.place);
            if (!forward) return walk::go_on;
            players::Walk(world, row, Along(way, *forward), span);
            if (row.controller->PlayerOnGroundStatus) players::WalkFeedback(world, row, Pushing(row) ? red_push_walk : red_walk);
            return walk::go_on;
        });
    }

    using keyboard_move_types = all<transform, rigidforce, rotation, mass, player_controller, camera, animator>;

    constexpr const char* walk_forward = "StrongToy_Armature|WalkStraightForward";
    constexpr const char* walk_backward = "StrongToy_Armature|WalkStraightBackward";
    constexpr const char* push_walk = "StrongToy_Armature|PushWalk";
    constexpr const char* pull_walk = "StrongToy_Armature|PullWalk";

    // Degrees a full-speed camera step turns for each unit of "Camera Rotation Speed".
    constexpr f32 camera_step_scale = 0.01f;
    constexpr f32 fps_max_theta = 179.0f;
    // The frame a camera step was tuned at.
    constexpr f32 camera_step_frame = 1.0f / 60.0f;

    // How many steps' worth this frame turns: a slow frame stands for the frames a faster machine
    // would have drawn meanwhile, so the view turns as far each second of motion as at 60
    // frames a second, up to the time the walk lives through. Faster frames keep one step.
    f32 CameraStepsIn(f32 dt) noexcept
    {
        if (!(dt > camera_step_frame)) return 1.0f;
        return std::min(dt, physics_system::longest_frame) / camera_step_frame;
    }

    // A frame of mouse motion turns a step for each cursor position the window reported, as
    // at 60 frames a second, where each frame with motion turns one. A mouse moved on and on
    // reports far more than 60 a second, so the motion turns no more than a step for each 60th
    // of a second it took, nor more than the frame's time holds. A frame whose cursor moved
    // with no report counted yet (read live from the window, its report still queued) turns one.
    f32 MouseStepsIn(f32 dt, const input::device::cursor_reports& reports) noexcept
    {
        f32 steps = std::max(1.0f, static_cast<f32>(reports.count));
        if (reports.span && *reports.span >= 0.0f) steps = std::min(steps, 1.0f + *reports.span / camera_step_frame);
        return std::min(steps, CameraStepsIn(dt));
    }

    f32 UpperTheta(const unit_row& row) noexcept { return row.controller->PlayerFPSStatus ? fps_max_theta : row.view->MaxTheta; }

    // Yaw to the right lowers the azimuth; it stays within 0 to 360.
    void Yaw(camera& view, f32 step) noexcept
    {
        view.Azimuth = std::fmod(view.Azimuth - step, 360.0f);
        if (view.Azimuth < 0.0f) view.Azimuth += 360.0f;
    }

    // Tilting up lowers theta; it stays between "Min Theta" and the row's upper limit.
    void Pitch(const unit_row& row, f32 step) noexcept
    {
        camera& view = *row.view;
        if (step > 0.0f)
        {
            view.Theta -= step;
            if (view.MinTheta > view.Theta) view.Theta = view.MinTheta;
        }
        else if (step < 0.0f)
        {
            view.Theta -= step;
            if (view.Theta > UpperTheta(row)) view.Theta = UpperTheta(row);
        }
    }

    bool MayTurnCamera(const coordinator::instance& world, const unit_row& row) noexcept
    {
        return !world.paused && row.Controlled() && !Pushing(row);
    }

    using camera_query_types = all<rigidforce, rotation, mass, player_controller, camera>;
}

void Keyboard_EntityMovement_Forward::OnAction(const input::action::held_span& span)
{
    using forward_types = all<transform, rigidforce, rigidbody, rotation, mass, player_controller, camera, animator>;
    KeyboardMove<forward_types>(coordinator, span, heading::forward, walk_forward, push_walk);
}

void Keyboard_EntityMovement_Backwards::OnAction(const input::action::held_span& span)
{
    KeyboardMove<keyboard_move_types>(coordinator, span, heading::backwards, walk_backward, pull_walk);
}

void Keyboard_EntityMovement_Left::OnAction(const input::action::held_span& span)
{
    KeyboardMove<keyboard_move_types>(coordinator, span, heading::left, walk_forward, walk_forward);
}

void Keyboard_EntityMovement_Right::OnAction(const input::action::held_span& span)
{
    KeyboardMove<keyboard_move_types>(coordinator, span, heading::right, walk_forward, walk_forward);
}

void Gamepad_EntityMovement::OnAction(const f32& dt)
{
    if (coordinator.paused) return;
    const auto* gamepad = coordinator.input_manager.gamepad;
    if (!gamepad) return;
    const f32 h = gamepad->axes[0];
    const f32 v = gamepad->axes[1];
    const auto query = systems::BuildQuery<all<transform, rigidforce, rotation, mass, player_controller, camera, boundingbox, animator>,
                                           optional<player_interaction, particle_emitter>, no_prefabs>(coordinator.component_manager);
    players::ForEachUnit(coordinator, query, [&](const unit_row& row) {
        if (!MayWalk(row)) return walk::go_on;
        std::optional<systems::entity_row> crate;
        if (row.interaction) crate = players::HeldCrate(coordinator, *row.interaction);
        const std::optional<Vector3f> forward = players::Forward(*row.view, *row.place);
        if (!forward) return walk::go_on;

        // Sideways by the stick's side alone, a quarter turn from forward as the keys go (not
        // slanted back toward the camera); a crate is only dragged forward or back.
        if (!Pushing(row))
        {
            if (h > 0.0f) players::Move(row, Along(heading::right, *forward), dt);
            if (h < 0.0f) players::Move(row, Along(heading::left, *forward), dt);
        }

        // The crate takes the unit's momentum as it stands after the sideways step.
        if (crate) CoupleCrate(row, *crate);

        // Forward or back. A stick held straight sideways adds no forward step: the unit
        // would otherwise drift away from the camera while the player steers it aside.
        if (v > 0.0f) players::Move(row, Along(heading::backwards, *forward), dt);
        if (v < 0.0f) players::Move(row, Along(heading::forward, *forward), dt);

        constexpr f32 walking_deflection = 0.2f;
        const bool deflected = std::fabs(h) > walking_deflection || std::fabs(v) > walking_deflection;
        if (row.controller->PlayerOnGroundStatus && deflected)
            players::WalkFeedback(coordinator, row, Pushing(row) ? push_walk : walk_forward);
        return walk::go_on;
    });
}

void Mouse_Camera_Rotate::OnAction(const f32& dt)
{
    if (coordinator.paused) return;
    f32 mx = 0.0f, my = 0.0f;
    input::device::cursor_reports reports;
    if (const auto* mouse = coordinator.input_manager.mouse)
    {
        mx = mouse->current_cursor.x - mouse->previous_cursor.x;
        my = mouse->current_cursor.y - mouse->previous_cursor.y;
        reports = mouse->reports;
    }
    const f32 n = std::sqrt(mx * mx + my * my);
    // The cursor did not move (this slot is also held by the middle button).
    if (!(n > 0.0f) || !std::isfinite(n)) return;

    const auto query = systems::BuildQuery<camera_query_types, optional<player_interaction>, no_prefabs>(coordinator.component_manager);
    players::ForEachUnit(coordinator, query, [&](const unit_row& row) {
        if (!MayTurnCamera(coordinator, row)) return walk::go_on;
        // Only the direction of the motion counts, not how far it went.
        const f32 k = row.controller->CameraRotationSpeed * coordinator.mouse_sensitivity * camera_step_scale * MouseStepsIn(dt, reports);
        Yaw(*row.view, mx / n * k);
        Pitch(row, my / n * k);
        return walk::go_on;
    });
}

void Gamepad_Camera_Rotate::OnAction(const f32& dt)
{
    if (coordinator.paused) return;
    const auto* gamepad = coordinator.input_manager.gamepad;
    if (!gamepad) return;
    const f32 rx = gamepad->axes[2];
    const f32 ry = gamepad->axes[3];
    const auto query = systems::BuildQuery<camera_query_types, optional<player_interaction>, no_prefabs>(coordinator.component_manager);
    players::ForEachUnit(coordinator, query, [&](const unit_row& row) {
        if (!MayTurnCamera(coordinator, row)) return walk::go_on;
        // The stick's deflection scales the turn.
        const f32 k = row.controller->CameraRotationSpeed * coordinator.mouse_sensitivity * camera_step_scale * CameraStepsIn(dt);
        Yaw(*row.view, rx * k);
        Pitch(row, ry * k);
        return walk::go_on;
    });
}
