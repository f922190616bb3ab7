#pragma once
#include "ecs/types.h"

namespace corvane::mono
{
    // The threads a script started (`new Thread(...).Start()`) that are still running: its
    // foreground ones, which the runtime's clean-up would wait for as C# has a program wait for
    // them, and its background ones, which the clean-up would stop one by one. The runtime's own
    // threads (the finalizer's, the thread pool's workers, a timer's scheduler) are not counted.
    // A thread is judged as it begins: one made a foreground thread only later is not counted.
    u32 ScriptThreadsRunning() noexcept;

    // Starts the count. Called once, before the runtime starts.
    void CountScriptThreads();
}
