#pragma once

namespace corvane::mono
{
    // An exception that leaves a thread a script started, a thread-pool item or a timer callback
    // is logged as a script failure, and the program goes on: by default the runtime ends the
    // whole process for it. Called once, before the runtime starts.
    void KeepThreadFaultsFromEndingTheProgram();
}
