#pragma once
#include "ecs/fwd.h"
#include "ecs/types.h"

#include <string>

// The window settings of the configuration file.
struct engine
{
    // Not reflected. A pointer rather than a reference so the record can be created
    // through reflection before it is attached to the world.
    corvane::coordinator::instance* Coordinator = nullptr;
    i32 Width = 0;
    i32 Height = 0;
    std::string Window; // window title
};
