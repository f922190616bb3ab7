#pragma once
#include "ecs/coordinator.h"

struct free_camera;

namespace corvane::script
{
    // The view the paused game is drawn from under a level's win screen: the level's goal (the
    // box of the entity whose C# script is "LevelGoal") seen from above, from the side of the
    // room's middle, near enough to fill much of the picture and far enough to show all of it.
    // A scene without a goal leaves the camera as it is and answers false.
    bool AimAtGoal(coordinator::instance& world, free_camera& view);
}
