#pragma once
#include "components/animation.h"
#include "components/collision.h"
#include "components/hierarchy.h"
#include "components/particles.h"
#include "components/physics.h"
#include "components/player.h"
#include "components/rendering.h"
#include "components/spatial.h"
#include "ecs/coordinator.h"
#include "platform/input_action.h"
#include "systems/entity_lookup.h"

#include <optional>

// What the player actions share: one row of a player unit with the components an action may
// touch (null where the archetype lacks one), the walk over the rows a query finds, the
// camera-relative directions and the crate a unit holds.
namespace corvane::players
{
    struct unit_row
    {
        component::entity& entity;
        transform* place = nullptr;
        rigidforce* force = nullptr;
        rigidbody* motion = nullptr;
        mass* weight = nullptr;
        player_controller* controller = nullptr;
        camera* view = nullptr;
        animator* pose = nullptr;
        boundingbox* box = nullptr;
        player_interaction* interaction = nullptr; // only the red unit has one
        particle_emitter* emitter = nullptr;
        mesh* look = nullptr;

        // The unit under control: its controller and its camera both say so.
        bool Controlled() const noexcept;
        bool Red() const noexcept { return interaction != nullptr; }
    };

    enum class walk : bool { go_on, stop };

    // Calls `visit(row)` for every live row the query finds, each archetype locked while it is
    // walked; `visit` returns walk::stop to end the whole walk. The query must name every
    // component the visit relies on.
    template <typename F>
    void ForEachUnit(coordinator::instance& world, const std::optional<query::instance>& query, F&& visit)
    {
        if (!query) return;
        for (archetype::instance* found : world.Search(*query))
        {
            found->Lock();
            bool stopped = false;
            for (u32 key = 0; key < archetype::pool_count && !stopped; ++key)
            {
                vm::instance& pool = found->Pool(key);
                auto* places = pool.Column<transform>();
                auto* forces = pool.Column<rigidforce>();
                auto* motions = pool.Column<rigidbody>();
                auto* weights = pool.Column<mass>();
                auto* controllers = pool.Column<player_controller>();
                auto* views = pool.Column<camera>();
                auto* poses = pool.Column<animator>();
                auto* boxes = pool.Column<boundingbox>();
                auto* interactions = pool.Column<player_interaction>();
                auto* emitters = pool.Column<particle_emitter>();
                auto* looks = pool.Column<mesh>();
                auto at = [](auto* column, u32 row) { return column ? column + row : nullptr; };
                for (u32 row = 0; row < pool.RowCount() && !stopped; ++row)
                {
                    component::entity& entity = pool.EntityAt(row);
                    if (entity.validation.IsZombie()) continue;
                    const unit_row unit{entity, at(places, row), at(forces, row), at(motions, row), at(weights, row),
                                        at(controllers, row), at(views, row), at(poses, row), at(boxes, row),
                                        at(interactions, row), at(emitters, row), at(looks, row)};
                    stopped = visit(unit) == walk::stop;
                }
            }
            found->Unlock();
            if (stopped) return;
        }
    }

    // The horizontal unit vector from the camera's eye to the unit, or none when the eye
    // stands straight above or below it (or holds no number).
    std::optional<Vector3f> Forward(const camera& view, const transform& place) noexcept;
    // Forward turned a quarter to the right, seen from above with y up.
    Vector3f RightOf(const Vector3f& forward) noexcept;

    // Adds direction × "Movement Force" × dt to the unit's horizontal momentum.
    void Move(const unit_row& row, const Vector3f& direction, f32 dt) noexcept;

    // Walks the unit for the span of the frame its key was down. A whole frame is one Move, as
    // a walk always went. Part of a frame is fed to the physics, which pushes the unit only
    // through the steps of that part: given at once, the push would carry the unit on at full
    // speed for the rest of a slow frame, a tap of a tenth of a second as far as a frame's walk.
    void Walk(coordinator::instance& world, const unit_row& row, const Vector3f& direction, const input::action::held_span& span);

    // The walk animation (`red_animation` for the red unit), its walk sound, the dust and the
    // flag that brings the idle animation back once the unit rests.
    void WalkFeedback(coordinator::instance& world, const unit_row& row, const char* red_animation);

    // The crate the red unit holds. A unit that names something that is gone, is being
    // deleted or is no crate any more lets go of it, so it never stays stuck holding nothing.
    std::optional<systems::entity_row> HeldCrate(coordinator::instance& world, player_interaction& interaction);
    void LetGo(player_interaction& interaction) noexcept;

    // Whether the two boxes' centres lie closer than `factor` times the reach: the squared
    // distance against factor × the squared length of the two "Max Point"s added together.
    bool WithinReach(const transform& unit_place, const boundingbox& unit_box, const transform& crate_place,
                     const boundingbox& crate_box, f32 factor) noexcept;

    constexpr f32 grab_reach = 1.1f;
    constexpr f32 keep_reach = 1.5f;

    // The sound system and the rest-animation flags, each skipped when not registered.
    void PlaySound(coordinator::instance& world, const char* tag);
    void StopSound(coordinator::instance& world, const char* tag);
    void FlagReset(coordinator::instance& world, bool red);
}
