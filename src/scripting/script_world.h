#pragma once
#include "ecs/fwd.h"

namespace corvane::mono
{
    // The world the internal calls read and write: set by the scripting system when it is
    // created (tests set their own). With none set, every call answers zero and does nothing.
    coordinator::instance* ScriptWorld() noexcept;
    void SetScriptWorld(coordinator::instance* world) noexcept;
}
