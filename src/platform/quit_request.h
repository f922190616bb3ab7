#pragma once
#include <functional>

namespace corvane::platform
{
    // Whether the program has been asked to end: by SIGINT or SIGTERM (their handlers are in
    // quit_signals.h), or through the window's close button. The main loop asks once a frame; a
    // load that reads many files asks between them, so a request made in the middle of a long
    // load is answered at once rather than when the load ends.

    // Safe in a signal handler.
    void RequestQuit() noexcept;

    // Also runs the window's check, since no frame polls the window's events while a load holds
    // the main thread. Once true, true until the check is set again.
    bool QuitRequested();

    // Only a signal's request, without looking at the window.
    bool QuitSignalled() noexcept;

    // The window's check: polls its events (as often as it finds worth it) and says whether it
    // was asked to close. Empty when there is no window; set by the window system for its
    // lifetime.
    void SetWindowCloseCheck(std::function<bool()> check);
}
