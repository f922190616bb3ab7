#include "platform/quit_signals.h"

#include "platform/quit_request.h"

#include <fmt/format.h>
#include <spdlog/spdlog.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <csignal>
#include <system_error>
#include <thread>

#include <poll.h>
#include <semaphore.h>
#include <time.h>
#include <unistd.h>

namespace corvane::platform
{
    namespace
    {
        // Made before any code runs and never destroyed: the handler may run at any moment of
        // start-up or exit, and the watchdog may still be waiting while static objects go.
        constinit std::atomic<int> signals_received{0};
        constinit std::atomic<int> first_signal{0};
        constinit timespec first_signal_time{};
        constinit timespec watchdog_deadline{};
        // The earliest the watchdog may end the process, in CLOCK_MONOTONIC nanoseconds; 0: no
        // later than its deadline.
        constinit std::atomic<std::int64_t> watchdog_not_before{0};
        constinit sem_t watchdog_wake{};
        constinit bool installed = false;
        // Written by the watchdog before it ends the process: no logger, whose lock the stuck
        // thread may hold. Composed at install, since nothing may be allocated at the end.
        constinit char last_words[128] = {};
        constinit std::size_t last_words_length = 0;

        // Sends the line only when standard error takes it without waiting: a pipe nobody reads
        // must not hold the end it announces.
        void SayLastWords() noexcept
        {
            pollfd error_output{.fd = STDERR_FILENO, .events = POLLOUT, .revents = 0};
            if (::poll(&error_output, 1, 0) != 1 || !(error_output.revents & POLLOUT)) return;
            [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO, last_words, last_words_length);
        }

        constexpr long nanoseconds_per_second = 1'000'000'000;

        timespec Later(timespec start, timespec wait) noexcept
        {
            timespec end{start.tv_sec + wait.tv_sec, start.tv_nsec + wait.tv_nsec};
            if (end.tv_nsec >= nanoseconds_per_second)
            {
                end.tv_sec += 1;
                end.tv_nsec -= nanoseconds_per_second;
            }
            return end;
        }

        std::int64_t Nanoseconds(timespec time) noexcept { return std::int64_t{time.tv_sec} * nanoseconds_per_second + time.tv_nsec; }

        timespec FromNanoseconds(std::int64_t nanoseconds) noexcept
        {
            return {static_cast<time_t>(nanoseconds / nanoseconds_per_second), static_cast<long>(nanoseconds % nanoseconds_per_second)};
        }

        void Watch() noexcept
        {
            while (::sem_wait(&watchdog_wake) != 0)
                if (errno != EINTR) return;
            // The deadline counts from the signal, however late this thread was scheduled.
            timespec end = Later(first_signal_time, watchdog_deadline);
            for (;;)
            {
                while (::clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &end, nullptr) == EINTR) {}
                // Read only once the deadline passed: a shut-down that puts the end off later
                // than that was itself too late.
                const std::int64_t not_before = watchdog_not_before.load();
                if (not_before <= Nanoseconds(end)) break;
                end = FromNanoseconds(not_before);
            }
            SayLastWords();
            ::_exit(ForcedQuitStatus(first_signal.load()));
        }

        // Only async-signal-safe calls. A signal arriving while another is handled (SIGINT
        // within SIGTERM's handler) counts as the second.
        void OnQuitSignal(int signal_number)
        {
            if (signals_received.fetch_add(1) > 0) ::_exit(ForcedQuitStatus(signal_number));
            const int saved_errno = errno;
            ::clock_gettime(CLOCK_MONOTONIC, &first_signal_time);
            first_signal.store(signal_number);
            RequestQuit();
            // The semaphore is this process's own memory: in a forked child it wakes no one.
            ::sem_post(&watchdog_wake);
            errno = saved_errno;
        }

        timespec ToTimespec(std::chrono::milliseconds wait)
        {
            const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(wait);
            const auto nanoseconds = std::chrono::duration_cast<std::chrono::nanoseconds>(wait - seconds);
            return {static_cast<time_t>(seconds.count()), static_cast<long>(nanoseconds.count())};
        }

        void StartWatchdog()
        {
            // Every signal stays with the other threads, so no library's handler ever runs on
            // this one and its wait is never cut short.
            sigset_t all, previous;
            ::sigfillset(&all);
            ::pthread_sigmask(SIG_SETMASK, &all, &previous);
            try
            {
                std::thread(Watch).detach();
            }
            catch (const std::system_error& error)
            {
                spdlog::warn("No quit watchdog ({}): a quit signal is answered only between steps", error.what());
            }
            ::pthread_sigmask(SIG_SETMASK, &previous, nullptr);
        }
    }

    void InstallQuitSignalHandlers(std::chrono::milliseconds deadline)
    {
        if (installed) return;
        installed = true;
        watchdog_deadline = ToTimespec(deadline);
        const std::string words = fmt::format("Quit signal not answered within {} ms: the program ends at once\n", deadline.count());
        last_words_length = words.copy(last_words, sizeof last_words);
        ::sem_init(&watchdog_wake, 0, 0);
        StartWatchdog();

        struct sigaction action{};
        action.sa_handler = OnQuitSignal;
        // Library calls the signal lands in carry on rather than fail with EINTR.
        action.sa_flags = SA_RESTART;
        ::sigemptyset(&action.sa_mask);
        ::sigaction(SIGINT, &action, nullptr);
        ::sigaction(SIGTERM, &action, nullptr);
    }

    void PutOffQuitWatchdog(std::chrono::milliseconds wait) noexcept
    {
        timespec now{};
        ::clock_gettime(CLOCK_MONOTONIC, &now);
        watchdog_not_before.store(Nanoseconds(Later(now, ToTimespec(wait))));
    }
}
