#pragma once
#include "platform/audio/backend.h"

#include <memory>

namespace corvane::audio
{
    // The system's default audio device through OpenAL Soft. Without one (a server, CI, a
    // machine with no sound card) the game still runs: sounds keep their timing on the silent
    // output, and that is said once, here.
    std::unique_ptr<backend> OpenDefaultOutput();
}
