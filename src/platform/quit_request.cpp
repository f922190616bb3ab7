/*
 * Joins two sources of a quit: a flag that a signal handler may set, and a window check run on
 * demand. QuitRequested tries the flag first, so a signal is answered without polling the window.
 */
#include "platform/quit_request.h"

#include <csignal>

namespace corvane::platform
{
    namespace
    {
        volatile std::sig_atomic_t quit_signalled = 0;

        struct window_check_state
        {
            std::function<bool()> check;
            bool closing = false;
            bool checking = false;
        };

        window_check_state& WindowCheck()
        {
            // Built on first use, so a static object in another file can already set or ask for
            // the check during start-up.
            static window_check_state state;
            return state;
        }
    }

    void RequestQuit() noexcept { quit_signalled = 1; }

    bool QuitSignalled() noexcept { return quit_signalled != 0; }

    bool QuitRequested()
    {
        if (QuitSignalled()) return true;
        window_check_state& window = WindowCheck();
        // A check never runs inside another: the window's callbacks may start loads themselves.
        if (window.closing || !window.check || window.checking) return window.closing;
        window.checking = true;
        window.closing = window.check();
        window.checking = false;
        // The flag is read again because a signal may have landed while the check ran.
        return window.closing || QuitSignalled();
    }

    void SetWindowCloseCheck(std::function<bool()> check)
    {
        window_check_state& window = WindowCheck();
        window.check = std::move(check);
        window.closing = false;
    }
}
