#pragma once
#include <chrono>
#include <functional>

namespace corvane::platform
{
    // Ends the process with `status` once every logger and output stream has handed over what
    // it holds, without running static destructors or exit handlers: for a program whose own
    // shut-down is done but which still has threads of a library running, which those would
    // pull the ground from under.
    [[noreturn]] void EndProcessNow(int status) noexcept;

    // The last step of a program whose own shut-down is done: `step` (a library's clean-up,
    // which may wait on threads the program does not own) runs on this thread once every logger
    // has handed over what it holds, and the process then ends with 0 as EndProcessNow ends it.
    // When `step` has not returned within `limit`, a plain thread of this function's own, which
    // no library ever saw and so none can hold, calls `say_late` and ends the process with 0
    // there: no later than `limit` after the shut-down, even on a quit signal, whose watchdog
    // is put off past it.
    [[noreturn]] void EndProcessAfter(const std::function<void()>& step, std::chrono::milliseconds limit, void (*say_late)() noexcept) noexcept;
}
