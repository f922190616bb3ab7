#include "systems/player_ability_actions.h"

#include "systems/camera_system.h"
#include "systems/component_query.h"
#include "systems/ground_probe.h"
#include "systems/player_camera_system.h"
#include "systems/player_rows.h"

#include <optional>

namespace
{
    using namespace corvane;
    using players::unit_row;
    using players::walk;

    template <typename... T>
    using all = type_list<T...>;
    template <typename... T>
    using optional = type_list<component::entity, T...>;
    template <typename... T>
    using none = type_list<::prefab, T...>;

    // Momentum y of a jump per unit of "Jump Force".
    constexpr f32 jump_scale = 2.0f / 0.3f;
    constexpr f32 jump_start_time = 8.07f;
    // A body going down at least this fast is falling: a crate is not let go mid-fall, nor
    // control handed over while the unit drops with one.
    constexpr f32 falling_speed = -0.1f;
    constexpr f32 drag_scale = 1.4f;
    // Aiming starts and ends only while the unit stands still.
    constexpr f32 still_speed_squared = 0.1f;
    constexpr f32 aiming_camera_radius = 0.1f;

    bool Falling(const rigidbody* motion) noexcept { return motion && motion->Velocity.y <= falling_speed; }

    // Puts a crate down where it is: weightless and still until something grabs it again.
    void SetDown(const systems::entity_row& crate)
    {
        if (mass* weight = crate.Find<mass>()) weight->Mass = 0.0f;
        if (rigidforce* force = crate.Find<rigidforce>())
        {
            force->Moment = {};
            force->GravityAffected = false;
            force->CollisionAffected = false;
        }
    }

    // The crate moves with the unit's momentum while held.
    void Carry(rigidforce& crate_force, mass& crate_weight, const unit_row& row) noexcept
    {
        crate_force.GravityAffected = true;
        crate_force.CollisionAffected = true;
        crate_weight.Mass = row.weight->Mass;
    }

    using ability_types = all<rigidforce, rigidbody, rotation, mass, player_controller, camera>;

    bool MayAim(const unit_row& row) noexcept
    {
        const Vector3f& v = row.motion->Velocity;
        return row.Controlled() && row.controller->PlayerOnGroundStatus && v.x * v.x + v.y * v.y + v.z * v.z < still_speed_squared;
    }

    // The first crosshair whose mesh is shown (or hidden), or null.
    mesh* FindCrosshair(coordinator::instance& world, bool shown)
    {
        mesh* found = nullptr;
        const auto query = systems::BuildQuery<all<mesh, crosshair>, type_list<>, none<>>(world.component_manager);
        players::ForEachUnit(world, query, [&](const unit_row& row) {
            if (row.look->Active != shown) return walk::go_on;
            found = row.look;
            return walk::stop;
        });
        return found;
    }
}

void Jump_Action::OnAction(const f32&)
{
    if (coordinator.paused) return;
    const auto query = systems::BuildQuery<all<rigidforce, rigidbody, rotation, mass, player_controller, camera, animator, boundingbox, transform, component::entity>,
                                           type_list<>, none<player_interaction>>(coordinator.component_manager);
    players::ForEachUnit(coordinator, query, [&](const unit_row& row) {
        const player_controller& control = *row.controller;
        if (!row.Controlled() || !control.PlayerOnGroundStatus || control.PlayerFPSStatus) return walk::go_on;
        if (!systems::StandsOnGround(coordinator, row.entity.GlobalIndex, *row.place, *row.box)) return walk::go_on;

        row.controller->PlayerOnGroundStatus = false;
        // Replaces whatever the unit was doing vertically.
        row.force->Moment.y = control.JumpForce * jump_scale;
        row.pose->CurrentAnimation = "Armature|JumpStart";
        row.pose->CurrentTime = jump_start_time;
        row.pose->PlayOnce = true;
        players::StopSound(coordinator, "SFX_BlueWalk");
        players::PlaySound(coordinator, "SFX_BlueJump");
        players::FlagReset(coordinator, false);
        return walk::go_on;
    });
}

void Lift_Action::OnAction(const f32&)
{
    if (coordinator.paused) return;
    const auto query = systems::BuildQuery<all<rigidforce, rigidbody, rotation, mass, player_controller, camera, transform, player_interaction, boundingbox>,
                                           type_list<>, none<>>(coordinator.component_manager);
    players::ForEachUnit(coordinator, query, [&](const unit_row& row) {
        if (!row.controller->PlayerActiveStatus || row.controller->PlayerFPSStatus) return walk::go_on;
        player_interaction& hold = *row.interaction;
        const std::optional<systems::entity_row> held = players::HeldCrate(coordinator, hold);
        if (held)
        {
            const rigidbody* crate_motion = held->Find<rigidbody>();
            if (Falling(row.motion) || Falling(crate_motion)) return walk::go_on;
            SetDown(*held);
            players::LetGo(hold);
            return walk::go_on;
        }

        // The first crate within reach, in query order; one grab attempt ends the action.
        const auto crates = systems::BuildQuery<all<pushable, transform, mass, boundingbox, rigidforce>, type_list<>, none<>>(coordinator.component_manager);
        players::ForEachUnit(coordinator, crates, [&](const unit_row& crate) {
            if (crate.entity.GlobalIndex == row.entity.GlobalIndex) return walk::go_on;
            if (!players::WithinReach(*row.place, *row.box, *crate.place, *crate.box, players::grab_reach)) return walk::go_on;
            Carry(*crate.force, *crate.weight, row);
            crate.force->DynamicFriction = row.force->DynamicFriction;
            hold.InteractableID = crate.entity.GlobalIndex;
            hold.PushingOrPulling = true;
            players::PlaySound(coordinator, "SFX_RedGrab");
            return walk::stop;
        });
        return walk::stop;
    });
}

void Release_Action::OnAction(const f32&)
{
    if (coordinator.paused) return;
    const auto query = systems::BuildQuery<all<rigidforce, rigidbody, rotation, mass, player_controller, camera, transform, player_interaction>,
                                           type_list<>, none<>>(coordinator.component_manager);
    players::ForEachUnit(coordinator, query, [&](const unit_row& row) {
        if (row.controller->PlayerFPSStatus) return walk::go_on;
        const std::optional<systems::entity_row> held = players::HeldCrate(coordinator, *row.interaction);
        if (!held) return walk::go_on;
        SetDown(*held);
        players::LetGo(*row.interaction);
        return walk::stop;
    });
}

void PushPull_Action::OnAction(const f32&)
{
    if (coordinator.paused) return;
    const auto query = systems::BuildQuery<all<rigidforce, rigidbody, rotation, mass, player_controller, camera, transform, player_interaction, boundingbox>,
                                           type_list<>, none<>>(coordinator.component_manager);
    players::ForEachUnit(coordinator, query, [&](const unit_row& row) {
        if (!row.controller->PlayerActiveStatus || row.controller->PlayerFPSStatus) return walk::go_on;
        const std::optional<systems::entity_row> held = players::HeldCrate(coordinator, *row.interaction);
        if (!held) return walk::go_on;

        transform* crate_place = held->Find<transform>();
        boundingbox* crate_box = held->Find<boundingbox>();
        mass* crate_weight = held->Find<mass>();
        rigidforce* crate_force = held->Find<rigidforce>();
        if (!crate_place || !crate_box || !crate_weight || !crate_force) return walk::stop;
        if (!players::WithinReach(*row.place, *row.box, *crate_place, *crate_box, players::keep_reach))
        {
            players::LetGo(*row.interaction);
            return walk::stop;
        }
        // A little more than the unit's own momentum keeps the crate ahead of a pushing unit.
        const Vector3f& m = row.force->Moment;
        crate_force->Moment = {m.x * drag_scale, m.y * drag_scale, m.z * drag_scale};
        Carry(*crate_force, *crate_weight, row);
        return walk::stop;
    });
}

void Enable_FPS_Action::OnAction(const f32&)
{
    if (coordinator.paused) return;
    const auto query = systems::BuildQuery<all<rigidforce, rigidbody, rotation, mass, player_controller, camera, animator>, type_list<>, none<>>(
        coordinator.component_manager);
    players::ForEachUnit(coordinator, query, [&](const unit_row& row) {
        if (!MayAim(row) || row.controller->PlayerFPSStatus) return walk::go_on;
        if (mesh* aim = FindCrosshair(coordinator, false))
        {
            // The orbit radius comes back when aiming ends.
            row.controller->CameraRadius = row.view->Radius;
            row.view->Radius = aiming_camera_radius;
            aim->Active = true;
        }
        row.controller->PlayerFPSStatus = true;
        players::PlaySound(coordinator, "SFX_ToggleFPSMode");
        return walk::go_on;
    });
}

void Disable_FPS_Action::OnAction(const f32&)
{
    if (coordinator.paused) return;
    const auto query = systems::BuildQuery<all<rigidforce, rigidbody, rotation, mass, player_controller, camera, animator>, type_list<>, none<>>(
        coordinator.component_manager);
    players::ForEachUnit(coordinator, query, [&](const unit_row& row) {
        if (!MayAim(row) || !row.controller->PlayerFPSStatus) return walk::go_on;
        if (mesh* aim = FindCrosshair(coordinator, true))
        {
            row.view->Radius = row.controller->CameraRadius;
            row.controller->CameraRadius = 0.0f;
            aim->Active = false;
        }
        row.controller->PlayerFPSStatus = false;
        players::PlaySound(coordinator, "SFX_ToggleFPSMode");
        return walk::go_on;
    });
}

void Toggle_Players::OnAction(const f32&)
{
    if (coordinator.paused || !coordinator.players_may_toggle) return;
    const auto query = systems::BuildQuery<all<rigidforce, rigidbody, rotation, mass, player_controller, camera, animator, mesh>,
                                           optional<player_interaction>, none<>>(coordinator.component_manager);

    // The unit in control may refuse: it aims, or it drops with a crate in hand. Otherwise it
    // puts its crate down where it stands.
    bool refused = false;
    players::ForEachUnit(coordinator, query, [&](const unit_row& row) {
        if (!row.Controlled()) return walk::go_on;
        if (row.controller->PlayerFPSStatus)
        {
            refused = true;
            return walk::stop;
        }
        if (!row.interaction) return walk::go_on;
        const std::optional<systems::entity_row> held = players::HeldCrate(coordinator, *row.interaction);
        if (!held) return walk::go_on;
        if (Falling(row.motion))
        {
            refused = true;
            return walk::stop;
        }
        if (rigidforce* crate_force = held->Find<rigidforce>(); crate_force && held->Find<mass>()) crate_force->Moment = {};
        players::LetGo(*row.interaction);
        return walk::go_on;
    });
    if (refused) return;

    // Control passes to the unit after the first controlled one, in walk order; with none
    // controlled the first unit takes it. Every other unit ends up waiting, so exactly one is
    // in control whatever state the scene was stored in.
    u32 count = 0;
    std::optional<u32> first_controlled;
    players::ForEachUnit(coordinator, query, [&](const unit_row& row) {
        if (row.Controlled() && !first_controlled) first_controlled = count;
        ++count;
        return walk::go_on;
    });
    if (count == 0) return;
    const u32 next = first_controlled ? (*first_controlled + 1) % count : 0;
    // The picture of this very frame is taken with the camera of the unit taking control: its
    // eye is placed at once, in front of the scenery about it, rather than where its radius
    // was left when it last had control (inside a rail it now stands beside, or its own head).
    const player_camera_system* cameras = coordinator.GetSystem<player_camera_system>();
    u32 index = 0;
    players::ForEachUnit(coordinator, query, [&](const unit_row& row) {
        const bool takes_control = index++ == next;
        row.controller->PlayerActiveStatus = takes_control;
        row.view->Active = takes_control;
        if (!cameras || !row.place) return walk::go_on;
        camera_system::OrbitEntity(*row.view, row.place->Position);
        cameras->FollowUnit(row.entity.GlobalIndex, *row.place, *row.controller, *row.view, *row.look, row.box, 0.0f);
        return walk::go_on;
    });
    players::PlaySound(coordinator, "SFX_TogglePlayer");
}

void Play_AbilitySFX::OnAction(const f32&)
{
    if (coordinator.paused) return;
    const auto query = systems::BuildQuery<all<rigidforce, rigidbody, rotation, mass, player_controller, camera, animator, mesh>,
                                           optional<player_interaction>, none<>>(coordinator.component_manager);
    players::ForEachUnit(coordinator, query, [&](const unit_row& row) {
        if (row.Controlled() && row.controller->PlayerFPSStatus) players::PlaySound(coordinator, "SFX_Shoot");
        return walk::go_on;
    });
}
