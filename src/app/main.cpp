#include "app/engine.h"
#include "ecs/coordinator.h"

#include <spdlog/spdlog.h>

#include <csignal>
#include <exception>

namespace
{
    void OnQuitSignal(int) { corvane::RequestQuitFromSignal(); }
}

int main()
{
    std::signal(SIGINT, OnQuitSignal);
    std::signal(SIGTERM, OnQuitSignal);

    // A failure escaping a system hook ends the program, but never silently.
    try
    {
        return corvane::RunEngine(corvane::World);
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
