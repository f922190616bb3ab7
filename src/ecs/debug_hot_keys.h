#pragma once
#include "ecs/fwd.h"

namespace corvane::scene
{
    // Shift held with R, T, Y, U, I, O or P requests a scene, so a tester can jump through the
    // game. Nothing happens in the editor's scene. Called once a frame, at its end.
    void DebugHotKeys(coordinator::instance& world);
}
