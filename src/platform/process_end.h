#pragma once

namespace corvane::platform
{
    // Ends the process with `status` once every logger and output stream has handed over what
    // it holds, without running static destructors or exit handlers: for a program whose own
    // shut-down is done but which still has threads of a library running, which those would
    // pull the ground from under.
    [[noreturn]] void EndProcessNow(int status) noexcept;
}
