#include "app/engine.h"
#include "ecs/coordinator.h"
#include "platform/quit_signals.h"
#include "platform/standard_streams.h"

#include <spdlog/spdlog.h>

#include <csignal>
#include <exception>

namespace
{
    // The world is built, and reads the scene list, while static objects are made, before main:
    // a quit signal must find its handler from the very start, or it ends the program unannounced
    // in the middle of that read. This object is made before every other static object.
    //
    // A log line written to a closed standard output (a pipe into a viewer that has quit) is
    // dropped: SIGPIPE would end the game, and the editor with its unsaved edits, at the first
    // line logged.
    //
    // Standard streams the program was started without are opened first, before any file is.
    struct process_start
    {
        process_start()
        {
            corvane::platform::OpenClosedStandardStreams();
            std::signal(SIGPIPE, SIG_IGN);
            corvane::platform::InstallQuitSignalHandlers();
        }
    };
    [[maybe_unused]] __attribute__((init_priority(101))) const process_start start;
}

int main()
{
    // A failure escaping a system hook ends the program, but never silently.
    try
    {
        corvane::RunEngine(corvane::World);
    }
    catch (const std::exception& error)
    {
        spdlog::critical("The engine stopped on an unhandled error: {}", error.what());
    }
    catch (...)
    {
        spdlog::critical("The engine stopped on an unhandled error of unknown type");
    }
    return 1;
}
