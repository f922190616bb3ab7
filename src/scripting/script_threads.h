#pragma once
#include "ecs/types.h"

namespace corvane::mono
{
    // The threads a script started (`new Thread(...).Start()`) that are still running: its
    // foreground ones, which the runtime's clean-up would wait for as C# has a program wait for
    // them, and its background ones, which the clean-up would stop one by one. A thread is judged
    // as it begins, by what started it, not by what it runs later: a script's thread made a
    // foreground or a background one later stays counted, and a foreground one counts even when
    // its start is the class library's own method, waiting in its code at the quit
    // (`new Thread(Monitor.Enter)` on a lock held for good).
    // Not counted, whatever script code they run or however they are set later: the runtime's own
    // threads (the finalizer's, the thread pool's workers, which run pool items, tasks and timer
    // callbacks, a timer's scheduler), and background threads whose start delegate is the class
    // library's own method, whether the class library started them (a LongRunning task's) or a
    // script did (`new Thread(((Action)f).Invoke) { IsBackground = true }`). So the clean-up may
    // still be held for good, and the program gives it a deadline (see host::CleanUpRuntime).
    u32 ScriptThreadsRunning() noexcept;

    // Starts the count. Called once, before the runtime starts.
    void CountScriptThreads();
}
