/*
 * Reacts to physics events by switching the animation on a player unit's animator. Both handlers
 * find the unit's row from its global index and leave without a change when a component they need
 * is absent. The reset flags link them: the fall handler raises blue_reset, and the rest handler
 * later spends it.
 */
#include "systems/animation_event_systems.h"

#include "components/animation.h"
#include "components/collision.h"
#include "components/player.h"
#include "components/spatial.h"
#include "systems/entity_lookup.h"
#include "systems/ground_probe.h"
#include "systems/sound_system.h"

void onevent_ResetAnimation::OnEvent(corvane::component::entity& entity)
{
    const auto row = corvane::systems::FindEntity(coordinator.archetype_manager, entity.GlobalIndex);
    if (!row || !row->Has<player_controller>()) return;
    animator* pose = row->Find<animator>();
    if (!pose) return;

    const bool red = row->Has<player_interaction>();
    bool& reset = red ? red_reset : blue_reset;
    if (reset)
    {
        pose->CurrentAnimation = red ? red_idle : blue_idle;
        if (sound_system* sounds = coordinator.GetSystem<sound_system>()) sounds->StopTaggedSound(red ? red_walk_sound : blue_walk_sound);
        reset = false;
    }
    // Runs whether or not the flag was raised, so an animation set to play once loops again after
    // any rest.
    pose->PlayOnce = false;
}

void onevent_FallingAnimation::OnEvent(corvane::component::entity& entity)
{
    const auto row = corvane::systems::FindEntity(coordinator.archetype_manager, entity.GlobalIndex);
    if (!row || !row->Has<player_controller>() || !row->Has<corvane::component::entity>()) return;
    animator* pose = row->Find<animator>();
    const boundingbox* box = row->Find<boundingbox>();
    const transform* place = row->Find<transform>();
    if (!pose || !box || !place) return;

    if (corvane::systems::StandsOnGround(coordinator, entity.GlobalIndex, *place, *box)) return;

    if (!row->Has<player_interaction>())
    {
        pose->CurrentAnimation = blue_falling;
        // Without this the falling animation would start at the old animation's time.
        pose->CurrentTime = 0.0f;
        pose->PlayOnce = false;
    }
    if (auto* reset = coordinator.GetSystem<onevent_ResetAnimation>()) reset->blue_reset = true;
}
