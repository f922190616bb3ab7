#pragma once

namespace corvane::mono
{
    // Sends what the C# runtime writes by itself (its messages, its errors and its trace) to the
    // host's logger, which keeps each message to one escaped line: the runtime quotes scripts'
    // text (an exception's message, a path), which could otherwise forge lines of the log or
    // drive the terminal. Called once the runtime has started: it sets its own trace
    // destination as it starts.
    void RouteRuntimeOutput();
}
