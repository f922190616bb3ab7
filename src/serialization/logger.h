#pragma once
#include <spdlog/spdlog.h>

namespace corvane::serial
{
    // Every message about a file that is not read or written goes here: the engine's logger when
    // one is set up, spdlog's default one otherwise (tests, tools).
    spdlog::logger& Logger();
}
