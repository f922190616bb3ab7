#pragma once
#include "scripting/rate_limiter.h"

#include <spdlog/spdlog.h>

#include <string_view>

namespace corvane::mono
{
    // The logger of the C# runtime host and the scripts: the engine's logger when one is set
    // up, spdlog's default one otherwise (tests, tools, benchmarks).
    spdlog::logger& Logger();

    // A failure inside a script, through one shared limiter: a script that throws every frame
    // must not flood the log.
    void LogScriptFailure(std::string_view what);

    // The limiter behind LogScriptFailure; tests start from a fresh one.
    rate_limiter& ScriptFailureLimiter() noexcept;
}
