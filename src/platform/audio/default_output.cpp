/*
 * Picks the sound output: OpenAL's default device, or a silent one after a warning.
 */
#include "platform/audio/default_output.h"

#include "platform/audio/openal_backend.h"
#include "platform/audio/silent_backend.h"

#include <spdlog/spdlog.h>

namespace corvane::audio
{
    std::unique_ptr<backend> OpenDefaultOutput()
    {
        if (auto device = openal_backend::OpenDefaultDevice()) return device;
        spdlog::warn("No audio device could be opened: the game runs without sound");
        // The steady clock runs by itself; a manual one waits for Advance.
        return std::make_unique<silent_backend>(silent_backend::clock_kind::steady);
    }
}
