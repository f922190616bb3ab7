#pragma once
#include "world_builder.h"

#include <vector>

namespace corvane::authoring
{
    // The dialogue box at the bottom of the interface frame, with the "Dialogue Text" the
    // dialogue system types into; every level has one.
    void AddDialogueBox(world_builder& build);

    // A camera that rides its own path of `points` while a dialogue line names it; the
    // path id must be unique in the scene.
    void AddDialogueCamera(world_builder& build, const char* label, i32 path_id, const std::vector<Vector3f>& points);

    // The dust emitter the walking units keep going; every level has one.
    void AddWalkingDust(world_builder& build);

    // What the first level shows besides its layout: the dialogue camera that rides over the
    // room during the second line of "Level1-A".
    void AddLevelOneEffects(world_builder& build);
}
