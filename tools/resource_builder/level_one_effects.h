#pragma once
#include "world_builder.h"

namespace corvane::authoring
{
    // The dialogue box at the bottom of the interface frame, with the "Dialogue Text" the
    // dialogue system types into; every level has one.
    void AddDialogueBox(world_builder& build);

    // What the first level shows besides its layout: the dialogue camera that rides over the
    // room during the second line of "Level1-A", and the dust the walking units kick up.
    void AddLevelOneEffects(world_builder& build);
}
