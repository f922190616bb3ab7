/*
 * Turns a direction and a time into momentum on a player row, and manages the walk's feedback and
 * the hold on a crate. A walking action takes Forward from the camera, turns it as needed, passes
 * it to Move or Walk, and then may call WalkFeedback. Apart from the emitter, the row's pointers
 * are used here without a null check once past Controlled, so the caller's query must name those
 * components.
 */
#include "systems/player_rows.h"

#include "systems/animation_event_systems.h"
#include "systems/physics_system.h"
#include "systems/sound_system.h"

#include <cmath>

namespace corvane::players
{
    bool unit_row::Controlled() const noexcept
    {
        // The null checks come first, so a row lacking a controller or a camera counts as not
        // controlled.
        return controller && view && controller->PlayerActiveStatus && view->Active;
    }

    std::optional<Vector3f> Forward(const camera& view, const transform& place) noexcept
    {
        const f32 dx = place.Position.x - view.Eye.x;
        const f32 dz = place.Position.z - view.Eye.z;
        const f32 length = std::sqrt(dx * dx + dz * dz);
        // Written as a negated comparison so that NaN, which fails every comparison, is rejected
        // along with zero. With offsets dx = 3 and dz = 4 the length is 5 and the result is (0.6,
        // 0, 0.8).
        if (!(length > 0.0f) || !std::isfinite(length)) return std::nullopt;
        return Vector3f{dx / length, 0.0f, dz / length};
    }

    Vector3f RightOf(const Vector3f& forward) noexcept
    {
        // Forward (1, 0, 0) gives (0, 0, 1); the length is kept, so a unit vector stays one.
        return {-forward.z, 0.0f, forward.x};
    }

    void Move(const unit_row& row, const Vector3f& direction, f32 dt) noexcept
    {
        const f32 push = row.controller->MovementForce * dt;
        // Adds rather than assigns, so the stick's sideways and forward moves in one frame
        // combine.
        row.force->Moment.x += direction.x * push;
        row.force->Moment.z += direction.z * push;
    }

    void Walk(coordinator::instance& world, const unit_row& row, const Vector3f& direction, const input::action::held_span& span)
    {
        if (span.whole)
        {
            Move(row, direction, span.seconds);
            return;
        }
        physics_system* physics = world.GetSystem<physics_system>();
        if (!physics) return;
        const f32 force = row.controller->MovementForce;
        // The force goes over without being multiplied by time, unlike in Move; the start and
        // length of the span go with it.
        physics->WalkWithin(row.entity.GlobalIndex, {direction.x * force, 0.0f, direction.z * force}, span.from, span.seconds);
    }

    void WalkFeedback(coordinator::instance& world, const unit_row& row, const char* red_animation)
    {
        const bool red = row.Red();
        row.pose->CurrentAnimation = red ? red_animation : "Armature|Walk";
        PlaySound(world, red ? "SFX_RedWalk" : "SFX_BlueWalk");
        FlagReset(world, red);
        // The dust under the feet lasts this long after the last step.
        if (row.emitter) row.emitter->EmitterLifetime = 0.5f;
        // The clock is left alone, so the same walk asked for every frame keeps playing.
        row.pose->PlayOnce = false;
    }

    std::optional<systems::entity_row> HeldCrate(coordinator::instance& world, player_interaction& interaction)
    {
        // Neither half of a hold is set, so there is nothing to look up or clear.
        if (!interaction.PushingOrPulling && interaction.InteractableID == player_interaction::no_interactable) return std::nullopt;
        std::optional<systems::entity_row> crate = systems::FindEntity(world.archetype_manager, interaction.InteractableID);
        if (crate)
        {
            const vm::instance& pool = crate->archetype->Pool(crate->details.PoolKey);
            // The index is checked against the row count before EntityAt reads it.
            const bool alive = crate->details.PoolIndex < pool.RowCount() && !pool.EntityAt(crate->details.PoolIndex).validation.IsZombie();
            if (!alive || !crate->Has<pushable>()) crate.reset();
        }
        // Half a hold (the flag without a crate, or a crate without the flag) is no hold.
        if (!crate || !interaction.PushingOrPulling)
        {
            LetGo(interaction);
            return std::nullopt;
        }
        return crate;
    }

    void LetGo(player_interaction& interaction) noexcept
    {
        // Both fields change together, since HeldCrate treats either one alone as a broken hold.
        interaction.InteractableID = player_interaction::no_interactable;
        interaction.PushingOrPulling = false;
    }

    bool WithinReach(const transform& unit_place, const boundingbox& unit_box, const transform& crate_place,
                     const boundingbox& crate_box, f32 factor) noexcept
    {
        const Vector3f& a = unit_place.Position;
        const Vector3f& b = crate_place.Position;
        const f32 dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
        const f32 rx = unit_box.MaxPoint.x + crate_box.MaxPoint.x;
        const f32 ry = unit_box.MaxPoint.y + crate_box.MaxPoint.y;
        const f32 rz = unit_box.MaxPoint.z + crate_box.MaxPoint.z;
        // The factor scales the squared reach. Two boxes with a MaxPoint of (1, 1, 1) sum to (2,
        // 2, 2), squared length 12; a factor of 1.5 gives 18, so the distance must be under about
        // 4.24.
        return dx * dx + dy * dy + dz * dz < factor * (rx * rx + ry * ry + rz * rz);
    }

    void PlaySound(coordinator::instance& world, const char* tag)
    {
        if (sound_system* sounds = world.GetSystem<sound_system>()) sounds->TriggerTaggedSound(tag);
    }

    void StopSound(coordinator::instance& world, const char* tag)
    {
        if (sound_system* sounds = world.GetSystem<sound_system>()) sounds->StopTaggedSound(tag);
    }

    void FlagReset(coordinator::instance& world, bool red)
    {
        // The conditional picks the flag itself, not a copy, so the assignment lands in the
        // system.
        if (auto* reset = world.GetSystem<onevent_ResetAnimation>()) (red ? reset->red_reset : reset->blue_reset) = true;
    }
}
