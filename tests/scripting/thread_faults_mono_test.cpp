/*
 * Runs the probe program as a child process and judges what faults in the C# runtime do to it by
 * its exit code and its whole output. ProbeOutput starts the child with the part and a forging
 * message in its environment and waits for it; Lines cuts up the output so the checks can tell
 * what begins a line. One test walks the table of throwing threads and expects the child to go on,
 * the other expects it to die. A child for each case keeps a fatal error out of the test program.
 */
#include "platform/log_lines.h"
#include "platform/subprocess.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace
{
    using namespace std::chrono_literals;

    struct fault_case
    {
        const char* part; // the ThreadFaultScripts method the probe calls
        const char* where; // as the log names the thread
    };

    const fault_case fault_cases[] = {
        {"OwnThread", "thread"},
        {"PoolItem", "thread-pool item"},
        {"TimerCallback", "thread-pool item"},
    };

    // Printed raw, the part after the line break would pass for a log entry of its own, and the
    // ending is the terminal sequence that clears the screen.
    constexpr const char* forging_message = "thread fault\n[2026-01-01 00:00:00.000] [critical] forged\x1b[2J";
    constexpr const char* escaped_message = "thread fault\\n[2026-01-01 00:00:00.000] [critical] forged\\x1b[2J";

    std::string ProbeOutput(const std::string& part, std::optional<int>& exit_code)
    {
        platform_test::subprocess probe(platform_test::ProgramFolder() / "corvane_thread_fault_probe", platform_test::ProgramFolder(), {},
                                        {"CORVANE_PROBE_PART=" + part, std::string("CORVANE_PROBE_MESSAGE=") + forging_message,
                                         // a program the runtime ends leaves no crash report in the folder
                                         "MONO_CRASH_NOFILE=1"});
        exit_code = probe.Wait(60s);
        return probe.Output();
    }

    // Splits at line breaks; "a\nb" and "a\nb\n" both give "a" and "b", since a break at the very
    // end starts no further line.
    std::vector<std::string> Lines(const std::string& text)
    {
        std::vector<std::string> lines;
        for (std::size_t at = 0; at < text.size();)
        {
            // Without the min, a last line with no break would give npos, and end + 1 would wrap
            // to 0 and start over for ever.
            const std::size_t end = std::min(text.find('\n', at), text.size());
            lines.push_back(text.substr(at, end - at));
            at = end + 1;
        }
        return lines;
    }

    // A script's thread that throws leaves the program running; the exception is logged once,
    // on one escaped line, and nothing else (the runtime's own report of it) reaches the
    // program's output.
    TEST(ThreadFaults, AnExceptionOnAScriptsThreadIsLoggedAndTheProgramGoesOn)
    {
        for (const fault_case& fault : fault_cases)
        {
            SCOPED_TRACE(fault.part);
            std::optional<int> exit_code;
            const std::string output = ProbeOutput(fault.part, exit_code);
            ASSERT_EQ(exit_code, 0) << output.substr(0, 4000);

            const std::vector<std::string> lines = Lines(output);
            const auto count = [&](const std::string& part) {
                return std::count_if(lines.begin(), lines.end(), [&](const std::string& line) { return line.find(part) != std::string::npos; });
            };
            EXPECT_EQ(count(std::string("Script ") + fault.where + " threw CSScript.ThreadFault: " + escaped_message), 1) << output.substr(0, 4000);
            EXPECT_EQ(count("thread fault"), 1) << "nothing but the engine's line tells of it: " << output.substr(0, 4000);
            EXPECT_EQ(count("carried on"), 1) << output.substr(0, 4000);
            for (const std::string& line : lines)
            {
                EXPECT_TRUE(platform_test::IsReadableLine(line)) << line.substr(0, 200);
                EXPECT_FALSE(line.starts_with("[2026-01-01 00:00:00.000] [critical] forged")) << "a forged line";
            }
        }
    }

    // The runtime's own fatal errors still end the program, once they are logged.
    TEST(ThreadFaults, AFailedAssertionOfTheRuntimeEndsTheProgram)
    {
        std::optional<int> exit_code;
        const std::string output = ProbeOutput("RuntimeAssertion", exit_code);
        // The probe's own returns are 0, 2 and 3, so -1 cannot be one of them.
        EXPECT_EQ(exit_code, -1) << "ended by a signal: " << output.substr(0, 4000);
        const std::vector<std::string> lines = Lines(output);
        // The probe prints these words right after the second cleanup, so such a line would mean
        // the assertion had let it go on.
        EXPECT_EQ(std::count(lines.begin(), lines.end(), "carried on"), 0) << output.substr(0, 4000);
        EXPECT_NE(output.find("[critical] C# runtime: * Assertion at "), std::string::npos) << output.substr(0, 4000);
    }
}
