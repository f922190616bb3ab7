// Started by the quit signal tests: installs the program's quit signal handlers with the
// deadline $CORVANE_PROBE_DEADLINE_MS, says "ready", then plays the part $CORVANE_PROBE_PART:
//   stuck      - a call that never looks at the quit request and never returns (it says "asked"
//                once it sees the request, so a test knows the first signal was taken);
//   orderly    - waits for the request, then returns from main, as the engine's shut-down does;
//   no_signal  - runs for ten deadlines and returns, as a quit through the window does;
//   forked     - forks a child stuck as above, sends it two SIGTERMs, says how it ended, then
//                runs for ten deadlines and returns;
//   put_off    - waits for the request, puts the watchdog off by five deadlines, then is stuck;
//   last_step_stuck, last_step_returns
//              - waits for the request, then ends through a last step (one that never returns,
//                one that says "stepped") with a deadline of three of the watchdog's, which says
//                "late" when it cuts the step short.
#include "platform/process_end.h"
#include "platform/quit_request.h"
#include "platform/quit_signals.h"

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
    using namespace std::chrono_literals;
    using corvane::platform::QuitSignalled;

    void Say(const std::string& words)
    {
        const std::string line = words + "\n";
        [[maybe_unused]] const ssize_t written = ::write(STDOUT_FILENO, line.data(), line.size());
    }

    [[noreturn]] void StayStuck(int told_fd)
    {
        bool told = false;
        for (;;)
        {
            std::this_thread::sleep_for(10ms);
            if (told || !QuitSignalled()) continue;
            told = true;
            [[maybe_unused]] const ssize_t written = ::write(told_fd, "asked\n", 6);
        }
    }

    int RunForked(std::chrono::milliseconds deadline)
    {
        int told[2];
        if (::pipe(told) != 0) return 2;
        const pid_t child = ::fork();
        if (child == 0)
        {
            // Gone with this process, should a failing test end it first.
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);
            StayStuck(told[1]);
        }
        char byte = 0;
        ::kill(child, SIGTERM);
        if (::read(told[0], &byte, 1) != 1) return 3;
        ::kill(child, SIGTERM);
        // A child still stuck is ended here, so no test leaves it behind.
        int status = 0;
        for (int tries = 0; ::waitpid(child, &status, WNOHANG) != child; ++tries)
        {
            if (tries == 3000) ::kill(child, SIGKILL);
            std::this_thread::sleep_for(10ms);
        }
        Say(WIFEXITED(status) ? "child exited with status " + std::to_string(WEXITSTATUS(status)) : "child ended by a signal");
        std::this_thread::sleep_for(10 * deadline);
        return 0;
    }

    void WaitForTheRequest()
    {
        while (!QuitSignalled()) std::this_thread::sleep_for(10ms);
    }

    void SayLate() noexcept { Say("late"); }
}

int main()
{
    const char* part = std::getenv("CORVANE_PROBE_PART");
    const char* deadline_text = std::getenv("CORVANE_PROBE_DEADLINE_MS");
    if (!part || !deadline_text) return 2;
    const std::string wanted = part;
    const std::chrono::milliseconds deadline{std::atol(deadline_text)};

    corvane::platform::InstallQuitSignalHandlers(deadline);
    Say("ready");
    if (wanted == "stuck") StayStuck(STDOUT_FILENO);
    if (wanted == "orderly")
    {
        WaitForTheRequest();
        Say("asked");
        return 0;
    }
    if (wanted == "no_signal")
    {
        std::this_thread::sleep_for(10 * deadline);
        return 0;
    }
    if (wanted == "forked") return RunForked(deadline);
    if (wanted == "put_off")
    {
        WaitForTheRequest();
        corvane::platform::PutOffQuitWatchdog(5 * deadline);
        StayStuck(STDOUT_FILENO);
    }
    if (wanted == "last_step_stuck" || wanted == "last_step_returns")
    {
        WaitForTheRequest();
        const bool returns = wanted == "last_step_returns";
        corvane::platform::EndProcessAfter([&] { returns ? Say("stepped") : StayStuck(STDOUT_FILENO); }, 3 * deadline, &SayLate);
    }
    return 2;
}
