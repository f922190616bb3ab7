#pragma once
#include <string>

struct engine;

// What the Window Settings panel decides, apart from its widgets.
namespace corvane::editor
{
    // Writes the configuration ("Window", "Width", "Height") to `path` with the engine's safe
    // save: the old file stays whole unless the new one was written completely. True on success.
    bool SaveEngineConfig(const engine& config, const std::string& path);
}
