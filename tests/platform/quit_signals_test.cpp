#include "platform/quit_signals.h"
#include "platform/subprocess.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <thread>

#include <signal.h>

namespace
{
    using namespace std::chrono_literals;
    using corvane::platform::ForcedQuitStatus;

    // Long past any deadline these tests set, so a wait that ends there shows a process that did
    // not end by the route it should have; never reached when everything works.
    constexpr auto never = 60s;
    // A deadline no test outlives: a process that ends had to end some other way.
    constexpr std::chrono::milliseconds endless{10 * 60 * 1000};

    // The probe program in a part of its own, with the real handlers and a deadline of our choice.
    struct signal_probe
    {
        platform_test::subprocess program;

        signal_probe(const char* part, std::chrono::milliseconds deadline)
            : program(platform_test::ProgramFolder() / "corvane_quit_signal_probe", platform_test::ProgramFolder(), {},
                      {std::string("CORVANE_PROBE_PART=") + part, "CORVANE_PROBE_DEADLINE_MS=" + std::to_string(deadline.count())})
        {
        }

        // Whether the probe said `words` before `never` passed.
        bool Said(const std::string& words)
        {
            const auto give_up = std::chrono::steady_clock::now() + never;
            while (program.Output().find(words + "\n") == std::string::npos)
            {
                if (std::chrono::steady_clock::now() > give_up) return false;
                std::this_thread::sleep_for(10ms);
            }
            return true;
        }

        void Signal(int signal_number) { ::kill(program.Pid(), signal_number); }
    };

    constexpr const char* last_words = "Quit signal not answered within";

    TEST(QuitSignals, ForcedStatusIsTheShellsForTheSignal)
    {
        EXPECT_EQ(ForcedQuitStatus(SIGTERM), 143);
        EXPECT_EQ(ForcedQuitStatus(SIGINT), 130);
        EXPECT_LT(corvane::platform::quit_deadline, 2s);
    }

    // A call that never returns and never looks at the request: the watchdog ends the process,
    // at the deadline it was given. The end cannot come before it (the watchdog sleeps until
    // then from the signal, which the test sends first), and a watchdog that waited anything but
    // its setting (a fixed 30 s, say) would not end the process within a bound a hundred times
    // the setting, which a loaded machine's scheduling never comes near.
    TEST(QuitSignals, CallStuckPastTheDeadlineIsEndedAtItWithTheForcedStatus)
    {
        constexpr std::chrono::milliseconds deadline = 100ms;
        constexpr std::chrono::milliseconds well_past = 100 * deadline;
        for (const int signal_number : {SIGTERM, SIGINT})
        {
            signal_probe stuck("stuck", deadline);
            ASSERT_TRUE(stuck.Said("ready")) << stuck.program.Output();
            const auto signalled = std::chrono::steady_clock::now();
            stuck.Signal(signal_number);
            EXPECT_EQ(stuck.program.Wait(well_past), ForcedQuitStatus(signal_number)) << signal_number << ": " << stuck.program.Output();
            EXPECT_GE(std::chrono::steady_clock::now() - signalled, deadline) << signal_number;
            EXPECT_NE(stuck.program.Output().find(std::string(last_words) + " 100 ms"), std::string::npos) << stuck.program.Output();
        }
    }

    TEST(QuitSignals, SecondSignalEndsTheProcessWithoutWaitingForTheDeadline)
    {
        for (const int second : {SIGTERM, SIGINT})
        {
            signal_probe stuck("stuck", endless);
            ASSERT_TRUE(stuck.Said("ready")) << stuck.program.Output();
            stuck.Signal(SIGTERM);
            ASSERT_TRUE(stuck.Said("asked")) << stuck.program.Output();
            stuck.Signal(second);
            EXPECT_EQ(stuck.program.Wait(never), ForcedQuitStatus(second)) << second << ": " << stuck.program.Output();
            EXPECT_EQ(stuck.program.Output().find(last_words), std::string::npos) << "the watchdog did not fire";
        }
    }

    // The watchdog still waits out its deadline while the process exits: it must hold nothing
    // the exit waits for, or the exit would take the whole deadline.
    TEST(QuitSignals, OrderlyShutDownEndsWithItsOwnStatusWithoutWaitingForTheWatchdog)
    {
        for (const int signal_number : {SIGTERM, SIGINT})
        {
            signal_probe orderly("orderly", endless);
            ASSERT_TRUE(orderly.Said("ready")) << orderly.program.Output();
            orderly.Signal(signal_number);
            EXPECT_EQ(orderly.program.Wait(never), 0) << signal_number << ": " << orderly.program.Output();
            EXPECT_NE(orderly.program.Output().find("asked\n"), std::string::npos) << orderly.program.Output();
        }
    }

    TEST(QuitSignals, QuitWithoutASignalNeverWakesTheWatchdog)
    {
        signal_probe quiet("no_signal", 50ms);
        EXPECT_EQ(quiet.program.Wait(never), 0) << quiet.program.Output();
        EXPECT_EQ(quiet.program.Output().find(last_words), std::string::npos) << quiet.program.Output();
    }

    // A shut-down that has done its own part puts the watchdog off, so a last step's own deadline
    // comes first: the watchdog then ends the process no sooner than it was put off to.
    TEST(QuitSignals, WatchdogPutOffEndsTheProcessNoSoonerThanItWasPutOffTo)
    {
        constexpr std::chrono::milliseconds deadline = 100ms;
        signal_probe put_off("put_off", deadline);
        ASSERT_TRUE(put_off.Said("ready")) << put_off.program.Output();
        const auto signalled = std::chrono::steady_clock::now();
        put_off.Signal(SIGTERM);
        EXPECT_EQ(put_off.program.Wait(never), ForcedQuitStatus(SIGTERM)) << put_off.program.Output();
        EXPECT_GE(std::chrono::steady_clock::now() - signalled, 5 * deadline);
    }

    struct last_step_case
    {
        const char* part;
        bool cut_short;
    };

    // The last step of a quit signal's shut-down, given a deadline three times the watchdog's:
    // one that never returns is cut short at its own deadline, which says so once, and the
    // process ends with 0, never with the watchdog's status; one that returns ends it with 0 at
    // once, and nothing says it was late.
    TEST(QuitSignals, LastStepWithADeadlineEndsTheProcessWithZeroBeforeTheWatchdog)
    {
        constexpr std::chrono::milliseconds deadline = 100ms;
        for (const last_step_case c : {last_step_case{"last_step_stuck", true}, last_step_case{"last_step_returns", false}})
        {
            signal_probe ending(c.part, deadline);
            ASSERT_TRUE(ending.Said("ready")) << c.part << ": " << ending.program.Output();
            const auto signalled = std::chrono::steady_clock::now();
            ending.Signal(SIGTERM);
            EXPECT_EQ(ending.program.Wait(never), 0) << c.part << ": " << ending.program.Output();
            const std::string output = ending.program.Output();
            EXPECT_EQ(output.find(last_words), std::string::npos) << c.part << ": " << output;
            const std::size_t late = output.find("late\n");
            EXPECT_EQ(late != std::string::npos, c.cut_short) << c.part << ": " << output;
            if (late != std::string::npos) EXPECT_EQ(output.find("late\n", late + 1), std::string::npos) << output;
            if (c.cut_short) EXPECT_GE(std::chrono::steady_clock::now() - signalled, 3 * deadline);
            else EXPECT_NE(output.find("stepped\n"), std::string::npos) << output;
        }
    }

    // A forked child has none of its parent's threads: its signals must not wake the parent's
    // watchdog, which would end the parent, and its second signal still ends it at once.
    TEST(QuitSignals, ForkedChildsSignalsLeaveTheParentsWatchdogAsleep)
    {
        signal_probe parent("forked", 50ms);
        EXPECT_EQ(parent.program.Wait(never), 0) << parent.program.Output();
        EXPECT_NE(parent.program.Output().find("child exited with status " + std::to_string(ForcedQuitStatus(SIGTERM))), std::string::npos)
            << parent.program.Output();
        EXPECT_EQ(parent.program.Output().find(last_words), std::string::npos) << parent.program.Output();
    }
}
