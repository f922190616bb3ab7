// Writes the game's configuration, scene list and scene files into a resources folder:
//   corvane_resource_builder <resources folder>
#include "resources.h"

#include <spdlog/spdlog.h>

#include <exception>

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        spdlog::error("usage: {} <resources folder>", argv[0]);
        return 2;
    }
    try
    {
        if (!corvane::authoring::WriteResources(argv[1])) return 1;
    }
    catch (const std::exception& fault)
    {
        spdlog::error("Resources not written: {}", fault.what());
        return 1;
    }
    spdlog::info("Resources written to \"{}\"", argv[1]);
    return 0;
}
