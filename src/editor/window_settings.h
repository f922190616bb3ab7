#pragma once
#include <string>

struct engine;

// What the Window Settings panel decides, apart from its widgets.
namespace corvane::editor
{
    // A window of no or negative size cannot be made, and the renderer's targets with it.
    int ClampWindowSize(int pixels);

    // Writes the configuration ("Window", "Width", "Height") to `path` with the engine's safe
    // save: the old file stays whole unless the new one was written completely. True on success.
    bool SaveEngineConfig(const engine& config, const std::string& path);
}
