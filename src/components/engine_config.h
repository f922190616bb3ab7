#pragma once
#include "ecs/fwd.h"
#include "ecs/types.h"
#include "platform/json_limits.h"

#include <string>

// The window settings of the configuration file.
struct engine
{
    // What its file may hold: one object of a title and a size, with room for a few more.
    static constexpr corvane::platform::json_limits file_limits{.elements = 64, .values = 256};

    // Not reflected. A pointer rather than a reference so the record can be created
    // through reflection before it is attached to the world.
    corvane::coordinator::instance* Coordinator = nullptr;
    i32 Width = 0;
    i32 Height = 0;
    std::string Window; // window title
};
