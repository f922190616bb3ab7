#pragma once
#include "ecs/types.h"

namespace corvane::mono
{
    // The threads managed code started (a script's `new Thread(...).Start()`) that are still
    // running and were foreground threads when they began: those the runtime's clean-up would
    // wait for, as C# has a program wait for its foreground threads. The runtime's own threads
    // (the finalizer's, the thread pool's workers, a timer's) are not counted. A thread made a
    // background one only after it began stays counted.
    u32 ScriptThreadsRunning() noexcept;

    // Starts the count. Called once, before the runtime starts.
    void CountScriptThreads();
}
