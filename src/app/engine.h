#pragma once
#include "ecs/fwd.h"

namespace corvane
{
    // Registers every component type, system, event system, native script and input action
    // with the world, then opens the first scene.
    void Initialize(coordinator::instance& world);

    // Start-up, the main loop until the running flag is cleared, and shut-down; the process
    // then ends with status 0 (see platform::EndProcessAfter).
    [[noreturn]] void RunEngine(coordinator::instance& world);

    // Runs frames while the running flag is set; the countdown falls after every frame.
    void RunMainLoop(coordinator::instance& world);

    // OnTerminate once, then every entity goes while the systems still exist.
    void Shutdown(coordinator::instance& world);
}
