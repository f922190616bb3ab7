/*
 * Runs small shell scripts from a temporary folder through `RunRebuildScript` and checks both its
 * result and what it logged. The fixture supplies the folder, the script writer and the log
 * capture. The last test stands outside the fixture and runs the build's real script, so it
 * depends on the working directory holding that script and the `Dependencies` folder.
 */
#include "scripting/rebuild_script.h"

#include "serialization/log_capture.h"
#include "serialization/temp_folder.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace
{
    using corvane::mono::RunRebuildScript;
    namespace fs = std::filesystem;

    class rebuild_script_test : public ::testing::Test
    {
    protected:
        std::string Script(const std::string& body)
        {
            // The name is fixed, so each call replaces the script written by the one before.
            const std::string path = folder.File("rebuild.sh");
            serial_test::WriteText(path, "#!/bin/sh\n" + body + "\n");
            // Starting a file directly needs its execute permission.
            fs::permissions(path, fs::perms::owner_all);
            return path;
        }

        serial_test::temp_folder folder;
        serial_test::log_capture log;
    };

    struct run_case
    {
        const char* body;
        bool succeeds;
        const char* logged;
    };

    // Covers output on both streams, a nonzero status, and death by a signal, where `kill -TERM`
    // gives number 15. In the last row two printed lines become two log entries, and the carriage
    // return before the second line's end is dropped.
    const run_case run_cases[] = {
        {"echo compiled; exit 0", true, "compiled"},
        {"echo 'error CS0103: missing' >&2; exit 2", false, "error CS0103: missing"},
        {"exit 7", false, "exited with status 7"},
        {"kill -TERM $$", false, "ended by signal 15"},
        {"printf 'first\\nsecond\\r\\n'; exit 0", true, "Script rebuild output: first\ninfo: Script rebuild output: second\n"},
    };

    TEST_F(rebuild_script_test, TheExitStatusDecidesAndTheOutputIsLogged)
    {
        for (const run_case& run : run_cases)
        {
            EXPECT_EQ(RunRebuildScript(Script(run.body)), run.succeeds) << run.body;
            EXPECT_NE(log.Text().find(run.logged), std::string::npos) << run.body << ": " << log.Text();
        }
    }

    TEST_F(rebuild_script_test, ArgumentsAndShellCharactersInThePathAreNeverInterpreted)
    {
        // A path that a shell would split and run as two commands is one file name here.
        const std::string marker = folder.File("touched");
        // No such file is created, so the start must fail. A shell would instead have run the
        // `touch` and left the marker behind.
        const std::string path = folder.File("rebuild.sh; touch " + marker);
        EXPECT_FALSE(RunRebuildScript(path));
        EXPECT_FALSE(fs::exists(marker));
        EXPECT_NE(log.Text().find("could not be started"), std::string::npos) << log.Text();
    }

    TEST_F(rebuild_script_test, OnlyAPathIsRunNeverANameLookedUpOnThePath)
    {
        // `true` is a standard command that succeeds, so a search along PATH would have returned
        // true here.
        EXPECT_FALSE(RunRebuildScript("true"));
        EXPECT_FALSE(RunRebuildScript(""));
        EXPECT_NE(log.Text().find("is not a path"), std::string::npos) << log.Text();
    }

    TEST_F(rebuild_script_test, AFileThatCannotBeRunFails)
    {
        const std::string path = folder.File("plain.txt");
        serial_test::WriteText(path, "not a program");
        EXPECT_FALSE(RunRebuildScript(path));
        EXPECT_FALSE(RunRebuildScript(folder.File("missing.sh")));
    }
}

namespace
{
    // The script the build writes beside the program compiles the game's scripts into the
    // assembly a hot reload loads.
    TEST(GameRebuildScript, CompilesTheReloadAssembly)
    {
        const fs::path target = "Dependencies/ScriptRuntimelib.dll";
        std::error_code ignored;
        // The target may not exist before the first build. The `error_code` overload then returns
        // the smallest time instead of throwing, and the later comparison still holds.
        const auto before = fs::last_write_time(target, ignored);
        serial_test::log_capture log;

        ASSERT_TRUE(RunRebuildScript("./mcs_ScriptRuntimelib.sh")) << log.Text();

        EXPECT_GT(fs::file_size(target, ignored), 0u);
        // Equal times are accepted, since file times can be too coarse to tell two close writes
        // apart.
        EXPECT_GE(fs::last_write_time(target, ignored), before);
        EXPECT_FALSE(fs::exists("Dependencies/ScriptRuntimelib.dll.partial"));
    }
}
