#include "platform/process_end.h"

#include "platform/quit_signals.h"

#include <spdlog/spdlog.h>

#include <atomic>
#include <cstdio>
#include <system_error>
#include <thread>

#include <pthread.h>
#include <signal.h>
#include <unistd.h>

namespace corvane::platform
{
    namespace
    {
        // Time for the late step's line and the end after it, before a quit signal's watchdog
        // may end the process with its own status.
        constexpr std::chrono::milliseconds end_margin{250};

        void FlushEveryLog() noexcept
        {
            try
            {
                spdlog::apply_all([](const std::shared_ptr<spdlog::logger>& logger) { logger->flush(); });
                spdlog::default_logger_raw()->flush();
            }
            catch (...)
            {
                // What could not be flushed is lost; the end is not held up for it.
            }
            std::fflush(nullptr);
        }

        // Whichever of the step and its deadline comes first ends the process; the other waits
        // for that end.
        constinit std::atomic<bool> end_claimed{false};

        [[noreturn]] void WaitForTheEnd() noexcept
        {
            for (;;) ::pause();
        }

        void EndWhenLate(std::chrono::steady_clock::time_point end, void (*say_late)() noexcept) noexcept
        {
            std::this_thread::sleep_until(end);
            if (end_claimed.exchange(true)) return;
            say_late();
            EndProcessNow(0);
        }

        // Every signal stays with the other threads: no library's handler runs on this one.
        bool StartDeadline(std::chrono::milliseconds limit, void (*say_late)() noexcept) noexcept
        {
            const auto end = std::chrono::steady_clock::now() + limit;
            sigset_t all, previous;
            ::sigfillset(&all);
            ::pthread_sigmask(SIG_SETMASK, &all, &previous);
            bool started = true;
            try
            {
                std::thread(EndWhenLate, end, say_late).detach();
            }
            catch (const std::system_error& error)
            {
                started = false;
                spdlog::warn("No deadline for the last step of the shut-down ({}): the program ends without it", error.what());
            }
            ::pthread_sigmask(SIG_SETMASK, &previous, nullptr);
            return started;
        }
    }

    void EndProcessNow(int status) noexcept
    {
        FlushEveryLog();
        ::_exit(status);
    }

    void EndProcessAfter(const std::function<void()>& step, std::chrono::milliseconds limit, void (*say_late)() noexcept) noexcept
    {
        FlushEveryLog();
        PutOffQuitWatchdog(limit + end_margin);
        if (StartDeadline(limit, say_late))
        {
            try
            {
                step();
            }
            catch (...)
            {
                // The step's failure cannot change how the program ends.
            }
        }
        if (end_claimed.exchange(true)) WaitForTheEnd();
        EndProcessNow(0);
    }
}
