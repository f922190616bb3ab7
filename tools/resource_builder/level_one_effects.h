#pragma once
#include "world_builder.h"

namespace corvane::authoring
{
    // What the first level shows besides its layout: the opening dialogue (the dialogue box
    // with its text, a trigger over the units' start that plays "Level1-A", and the dialogue
    // camera that rides over the room during its second line), the dust the walking units kick
    // up, and the screen wipe over its scene changes.
    void AddLevelOneEffects(world_builder& build);
}
