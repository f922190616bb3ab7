#pragma once
#include <filesystem>

namespace corvane::authoring
{
    // Writes the configuration, the scene list and every scene's three files into a
    // resources folder. False (logged) when any file was not written.
    bool WriteResources(const std::filesystem::path& root);
}
