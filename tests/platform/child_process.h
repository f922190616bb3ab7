#pragma once
#include "platform/sanitized_build.h"

#include <signal.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

namespace platform_test
{
    // What a body run in a process of its own came to. Memory is measured there because a
    // process's peak only ever rises: in the test program itself, one load's peak would hide
    // behind an earlier test's.
    struct child_outcome
    {
        int exit_code = -1; // -1 when a signal ended it
        int signal = 0;     // SIGALRM: still at it when its time ran out
        long peak_kib = 0;  // resident high-water mark, what the child shared at the fork included
        long growth_kib = 0; // how far that mark rose above where the child began
    };

    // For a body whose time is not in question (a large parse under the sanitizers is slow).
    constexpr unsigned no_time_limit = 0;

    // The address sanitizer's allocator holds freed blocks back (its quarantine, a quarter of a
    // gigabyte) and pads every block, so a peak it measures says little of what a load takes:
    // memory bounds are checked in the other builds.
    constexpr bool peaks_are_measured = !corvane::test::sanitized_build;

    // Runs `body` in a forked child whose exit code is what `body` returns; an alarm ends it
    // after `seconds_allowed` (never with `no_time_limit`). The child has the test program's
    // memory but none of its other threads, so `body` must not need them (no GL context on a
    // software rasteriser).
    inline child_outcome RunInChild(const std::function<int()>& body, unsigned seconds_allowed = 10)
    {
        // The child's starting peak (the pages it shares at the fork) comes back through a page
        // both processes map.
        void* shared = ::mmap(nullptr, sizeof(long), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
        auto* start_kib = static_cast<long*>(shared);
        const pid_t child = ::fork();
        if (child == 0)
        {
            ::alarm(seconds_allowed);
            rusage usage{};
            ::getrusage(RUSAGE_SELF, &usage);
            *start_kib = usage.ru_maxrss;
            ::_exit(body());
        }
        child_outcome outcome;
        int status = 0;
        rusage usage{};
        if (child > 0 && ::wait4(child, &status, 0, &usage) == child)
        {
            if (WIFEXITED(status)) outcome.exit_code = WEXITSTATUS(status);
            if (WIFSIGNALED(status)) outcome.signal = WTERMSIG(status);
            outcome.peak_kib = usage.ru_maxrss;
            outcome.growth_kib = usage.ru_maxrss - *start_kib;
        }
        ::munmap(shared, sizeof(long));
        return outcome;
    }
}
