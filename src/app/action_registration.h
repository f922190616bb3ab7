#pragma once
#include "ecs/fwd.h"

namespace corvane
{
    // Registers the game's input actions in their fixed order and binds them to keys, mouse
    // buttons and gamepad buttons.
    void RegisterInputActions(coordinator::instance& world);
}
