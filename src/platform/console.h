#pragma once

namespace corvane::platform
{
    // The program runs in a terminal here; there is no separate console window to hide.
    inline void HideConsoleWindow() noexcept {}
}
