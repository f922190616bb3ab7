#pragma once
#include "ecs/fwd.h"

namespace corvane
{
    // Registers every component type, system, event system, native script and input action
    // with the world, then opens the first scene.
    void Initialize(coordinator::instance& world);

    // Start-up, the main loop until the running flag is cleared, and shut-down. Returns
    // the process exit code.
    int RunEngine(coordinator::instance& world);

    // Clears the running flag from a signal handler's request at the next frame.
    void RequestQuitFromSignal() noexcept;
}
