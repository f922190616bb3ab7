#include "platform/printable_logger.h"

#include <spdlog/sinks/stderr_color_sinks.h>
#include <spdlog/spdlog.h>

// Log lines go to standard error in the benchmark program, so that its standard output stays
// the report alone (valid JSON with --benchmark_format=json). Set up before any other static
// object, since the world is built, and may log, during static initialisation.
namespace
{
    struct log_to_stderr
    {
        log_to_stderr() { corvane::platform::SetDefaultLogger(spdlog::stderr_color_mt("bench")); }
    };

    __attribute__((init_priority(101))) const log_to_stderr redirect;
}
