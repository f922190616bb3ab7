#pragma once
#include "ecs/types.h"

namespace corvane::mono
{
    // The managed threads started since the runtime's start (the threads scripts start, as
    // `new Thread(...).Start()`) that are still running and were foreground threads when they
    // began: those the runtime's clean-up would wait for, as C# has a program wait for its
    // foreground threads. Thread-pool workers and the runtime's own background threads (a
    // timer's) are not counted. A thread made a background one only after it began stays
    // counted.
    u32 ScriptThreadsRunning() noexcept;

    // Starts the count. Called once, as soon as the runtime has started: threads it started
    // itself by then are not scripts'.
    void CountScriptThreads();
}
