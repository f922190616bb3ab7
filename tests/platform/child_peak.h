#pragma once
#include <fstream>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace platform_test
{
    // How a piece of work run in a process of its own ended, and the most memory that process
    // held: the peak of what the work itself took, on top of what the test program held when it
    // forked.
    struct child_outcome
    {
        int exit_code = -1; // -1: ended by a signal
        int signal = 0;
        long peak_kib = 0;
        long start_kib = 0; // what the test program held when it forked, which the child holds too

        // What the work itself took at its peak. Under a sanitizer the test program holds much
        // more than it uses (freed memory is kept aside), so only this compares between builds.
        long GrowthKib() const noexcept { return peak_kib - start_kib; }
    };

    // This process's resident memory now.
    inline long ResidentKib()
    {
        long pages = 0, resident = 0;
        std::ifstream("/proc/self/statm") >> pages >> resident;
        return resident * (::sysconf(_SC_PAGESIZE) / 1024);
    }

    // Runs `work` (returning an exit code) in a forked child; with `seconds_allowed`, an alarm
    // ends a child still at it by then (signal 14).
    template <class Work>
    child_outcome RunInChild(Work&& work, unsigned seconds_allowed = 0)
    {
        const long start_kib = ResidentKib();
        const pid_t child = ::fork();
        if (child == 0)
        {
            if (seconds_allowed != 0) ::alarm(seconds_allowed);
            ::_exit(work());
        }
        int status = 0;
        rusage usage{};
        if (child < 0 || ::wait4(child, &status, 0, &usage) != child) return {};
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, WIFSIGNALED(status) ? WTERMSIG(status) : 0, usage.ru_maxrss, start_kib};
    }
}
