#pragma once
#include <chrono>

namespace corvane::platform
{
    // A quit signal is answered between steps, but a step that is one long library call (a
    // shader compile on a software renderer, a render target's allocation on a loaded machine)
    // never looks at the request. So the first SIGINT or SIGTERM also wakes a watchdog thread:
    // when the orderly shut-down has not ended the process by the deadline, the watchdog ends
    // it at once. A second signal ends it at once too. Every save survives such an end: files
    // are written beside their targets and committed through a journal.

    // Half the two seconds a quit is promised in: the other half is for tearing the process
    // down, which on a loaded machine waits for each of its threads to be scheduled (0.4 s at a
    // load of 35 on eight cores).
    constexpr std::chrono::milliseconds quit_deadline{1000};

    // The exit status of a process a quit signal ended at once: 128 plus the signal's number, as
    // a shell reports a program that signal ended (143 for SIGTERM, 130 for SIGINT). An orderly
    // shut-down keeps its own status.
    constexpr int ForcedQuitStatus(int signal_number) noexcept { return 128 + signal_number; }

    // Installs the SIGINT and SIGTERM handlers and starts the watchdog; later calls change
    // nothing. A signal's request is then seen through QuitSignalled. The watchdog only ever
    // waits for a signal, so a quit without one (the window's close button, a menu's Quit) never
    // wakes it, and it holds nothing an exit waits for. A child forked afterwards has no watchdog
    // of its own and cannot wake its parent's: there a first signal only asks for the quit, and
    // a second ends the child at once.
    void InstallQuitSignalHandlers(std::chrono::milliseconds deadline = quit_deadline);

    // For a program whose own shut-down is done, and whose last step has a deadline of its own
    // that ends the process with its orderly status: the watchdog, if a signal woke it, ends the
    // process no sooner than `wait` from now, so the step's deadline comes first. Once the
    // watchdog's deadline has passed this changes nothing: the shut-down was late.
    void PutOffQuitWatchdog(std::chrono::milliseconds wait) noexcept;
}
