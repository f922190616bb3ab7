#include "platform/printable_logger.h"

// Every program of the engine (the game, its tools, tests and benchmarks) builds the world, and
// may log, while its static objects are made: spdlog's default logger escapes from before the
// first of them. Priority 101 is the earliest a program may ask for; objects of equal priority
// are made in no set order, so none of them may log.
namespace
{
    struct printable_default_logger
    {
        printable_default_logger() { corvane::platform::MakeDefaultLoggerPrintable(); }
    };

    [[maybe_unused]] __attribute__((init_priority(101))) const printable_default_logger made_printable;
}
