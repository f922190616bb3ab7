#pragma once
#include "nui_model.h"

namespace corvane::authoring
{
    // Turns a finished model half a turn about the vertical axis: its vertices, its bind pose
    // and every key of its animations, so that it moves exactly as before, seen from behind.
    void TurnHalfAboutY(nui_model& model);
}
