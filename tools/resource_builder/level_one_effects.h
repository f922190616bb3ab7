#pragma once
#include "world_builder.h"

#include "components/vector.h"

#include <vector>

namespace corvane::authoring
{
    // The dialogue box at the bottom of the interface frame, with the "Dialogue Text" the
    // dialogue system types into; every level has one.
    void AddDialogueBox(world_builder& build);

    // How a dialogue camera looks at the point it rides: from "Radius" away at the angles
    // "Theta" (from straight up) and "Azimuth" (about the vertical, 0 from +z, so looking
    // toward -z). A ride with a length in seconds takes that long whatever its path's length;
    // without one it travels at 3 units a second.
    struct dialogue_view
    {
        f32 radius = 5.0f;
        f32 theta = 70.0f;
        f32 azimuth = 0.0f;
        f32 ride_seconds = 0.0f;
    };

    // A camera that rides its own path of `points` while a dialogue line names it, from the
    // second point to the last but one, where the view comes to rest; the path id must be
    // unique in the scene.
    void AddDialogueCamera(world_builder& build, const char* label, i32 path_id, const std::vector<Vector3f>& points, const dialogue_view& look = {});

    // The unit's own dust emitter, idle until the unit walks or lands: puffs from under its
    // feet.
    void GiveWalkingDust(world_builder& build, u32 unit);

    // What the first level shows besides its layout: the dialogue cameras that ride over the
    // room during the second line of "Level1-A" and to the blue blocks during the first of
    // "Level1-B".
    void AddLevelOneEffects(world_builder& build);
}
