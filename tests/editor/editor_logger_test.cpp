/*
 * Checks that what the editor's loggers write reaches the console terminal, that a forged message
 * arrives there as one bounded line, and that engine warnings show only while a console scope is
 * open and only from the thread that opened it. CreateLogger returns the console, and the tests
 * then fetch the loggers by name from spdlog's registry. That registry and the default logger
 * belong to the whole process, so tests that replace them keep the previous default to put back.
 * Two tests log from other threads through plain references while the console or its scope is
 * being made.
 */
#include "editor/editor_logger.h"

#include "editor/terminal/terminal.h"
#include "editor/terminal_commands.h"
#include "platform/log_lines.h"
#include "platform/printable_logger.h"
#include "serialization/logger.h"

#include <gtest/gtest.h>
#include <spdlog/sinks/null_sink.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace
{
    namespace term = corvane::editor::term;
    namespace editor = corvane::editor;
    namespace platform = corvane::platform;

    TEST(EditorLoggers, BothLoggersWriteToTheConsoleWithColourRanges)
    {
        auto console = corvane::editor::CreateLogger();
        auto editor = spdlog::get("Editor");
        auto editor_log = spdlog::get("EditorLog");
        ASSERT_TRUE(editor);
        ASSERT_TRUE(editor_log);
        EXPECT_EQ(editor->level(), spdlog::level::trace);
        EXPECT_EQ(console->terminal->MinLogLevel(), term::severity::info);
        EXPECT_EQ(console->terminal->completion, term::completion_position::disable);
        EXPECT_TRUE(console->terminal->theme[term::theme_item::log_info].set);
        EXPECT_FALSE(console->terminal->theme[term::theme_item::log_debug].set);

        editor->trace("Level1.json Saved at: here");
        editor->warn("careful");
        const auto& messages = console->terminal->Messages();
        ASSERT_EQ(messages.size(), 2u);
        EXPECT_EQ(messages[0].level, term::severity::trace);
        EXPECT_EQ(messages[1].level, term::severity::warn);
        const std::string& line = messages[1].text;
        EXPECT_TRUE(line.ends_with("] Editor (warning) - careful")) << line;
        EXPECT_EQ(line.front(), '[');
        // The colour range is half-open and spans the whole line, prefix included: it starts at 0
        // and ends at the line's length.
        EXPECT_EQ(messages[1].colour_begin, 0u);
        EXPECT_EQ(messages[1].colour_end, line.size());
        // Trace lines reach the message list but the panel shows info and above.
        ASSERT_EQ(console->terminal->VisibleMessages().size(), 1u);
    }

    TEST(EditorLoggers, MessagesAfterTheTerminalIsGoneAreDropped)
    {
        auto console = corvane::editor::CreateLogger();
        // The console object and the registered logger both outlive the terminal here, so the call
        // below still runs through a live logger. Getting past it without a crash is the whole
        // check.
        console->terminal.reset();
        spdlog::get("Editor")->info("still safe");
        SUCCEED();
    }

    TEST(EditorLoggers, EveryLoggerOfTheProgramEscapesOnceTheEditorsAreMade)
    {
        auto console = editor::CreateLogger();
        std::vector<std::string> plain;
        // spdlog holds the registry's mutex while it runs this callback, so calling spdlog::get or
        // registering a logger inside it would deadlock. Names are collected rather than asserted
        // one by one, so a failure lists every offender.
        spdlog::apply_all([&](const std::shared_ptr<spdlog::logger>& logger) {
            if (!platform::IsPrintableLogger(*logger)) plain.push_back(logger->name());
        });
        EXPECT_EQ(plain, std::vector<std::string>{}) << "loggers that write messages unescaped";
        EXPECT_TRUE(platform::IsPrintableLogger(*spdlog::default_logger()));
    }

    // What the console terminal shows, and the colour standard output beside it.
    TEST(EditorLoggers, AForgingMessageReachesTheConsoleAsOneBoundedLine)
    {
        auto console = editor::CreateLogger();
        for (const char* name : {editor::editor_logger_name, editor::editor_log_logger_name})
        {
            SCOPED_TRACE(name);
            // Both loggers write to the same terminal, so without this the second pass would count
            // the first pass's message too.
            console->terminal->ClearMessages();
            const std::shared_ptr<spdlog::logger> logger = spdlog::get(name);
            ASSERT_TRUE(logger);
            platform_test::log_lines beside(*logger);
            logger->error(platform_test::ForgingMessage());
            ASSERT_EQ(console->terminal->Messages().size(), 1u);
            platform_test::ExpectOneBoundedLine({console->terminal->Messages().front().text});
            platform_test::ExpectOneBoundedLine(beside.Lines());
        }
    }

    TEST(EditorLoggers, TheEngineWarningsTheConsoleShowsAreEscaped)
    {
        auto console = editor::CreateLogger();
        console->terminal->ClearMessages();
        {
            // The inner block closes the scope before the count below, so the message has to stay
            // in the terminal after the scope has gone.
            const editor::engine_log_in_console shown(*console);
            spdlog::warn(platform_test::ForgingMessage());
        }
        ASSERT_EQ(console->terminal->Messages().size(), 1u);
        platform_test::ExpectOneBoundedLine({console->terminal->Messages().front().text});
    }

    // The default logger and a file layer's logger of its own, both quiet, for as long as a test runs.
    class engine_loggers : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            previous_default = spdlog::default_logger();
            platform::SetDefaultLogger(platform::MakeLogger("quiet", {std::make_shared<spdlog::sinks::null_sink_mt>()}));
            // register_logger throws when the name is already taken, so any "Engine" logger left
            // from before is dropped first.
            spdlog::drop("Engine");
            spdlog::register_logger(platform::MakeEngineLogger("Engine", {std::make_shared<spdlog::sinks::null_sink_mt>()}));
            console = editor::CreateLogger();
            // Tests count or compare the console's messages, so each one starts from an empty
            // list.
            console->terminal->ClearMessages();
        }
        void TearDown() override
        {
            console.reset();
            spdlog::drop("Engine");
            spdlog::set_default_logger(previous_default);
        }

        std::shared_ptr<spdlog::logger> previous_default;
        std::unique_ptr<editor::console> console;
    };

    TEST_F(engine_loggers, OpeningTheConsoleScopeNeverDisturbsThreadsLoggingMeanwhile)
    {
        // If both were the same logger, the odd and even writers below would exercise one logger
        // instead of two.
        ASSERT_NE(&corvane::serial::Logger(), spdlog::default_logger_raw());
        std::atomic<bool> stop = false;
        std::vector<std::thread> writers;
        for (int i = 0; i < 4; ++i)
            writers.emplace_back([&stop, i] {
                // Writers 1 and 3 use the serialization logger, 0 and 2 the default one. Each
                // takes its reference once and keeps it for the whole loop without owning the
                // logger, so replacing either logger meanwhile would leave the reference dangling.
                spdlog::logger& logger = i % 2 ? corvane::serial::Logger() : *spdlog::default_logger_raw();
                while (!stop) logger.warn("progress {}", i);
            });
        for (int i = 0; i < 20000; ++i)
        {
            const editor::engine_log_in_console shown(*console);
            spdlog::warn("from the scope's own thread");
        }
        // The writers loop until this is set, so joining before it would never return. No ASSERT
        // may stand between starting and joining them: its early return would destroy joinable
        // threads, which terminates the process.
        stop = true;
        for (std::thread& writer : writers) writer.join();
        // Every line the console holds is the main thread's: the writers never reach it.
        const auto& messages = console->terminal->Messages();
        // all_of is true for an empty list, so the check below would pass without a single message
        // if this were missing.
        ASSERT_FALSE(messages.empty());
        EXPECT_TRUE(std::all_of(messages.begin(), messages.end(), [](const auto& m) { return m.text.ends_with("from the scope's own thread"); }));
    }

    TEST_F(engine_loggers, OnlyTheOpeningThreadsWarningsReachTheConsoleWhileTheScopeIsOpen)
    {
        spdlog::warn("before the scope");
        {
            const editor::engine_log_in_console shown(*console);
            spdlog::info("below a warning");
            corvane::serial::Logger().error("the file could not be written");
            // Joined at once, so the error is surely logged while the scope is open: its thread,
            // not its timing, is what keeps it out.
            std::thread([] { spdlog::error("a script's thread"); }).join();
            {
                // Opened and closed with nothing logged inside. The warning after it shows that
                // closing the inner scope leaves the outer one working.
                const editor::engine_log_in_console nested(*console);
            }
            spdlog::warn("after a nested scope closed");
        }
        spdlog::warn("after the scope");
        std::vector<std::string> shown;
        // Keeps what follows the first " - ": a line ending in "(warning) - careful" gives
        // "careful". Without a separator, npos + 3 wraps round to 2, so most of the line would
        // stay and the comparison would fail.
        for (const auto& message : console->terminal->Messages()) shown.push_back(message.text.substr(message.text.find(" - ") + 3));
        EXPECT_EQ(shown, (std::vector<std::string>{"the file could not be written", "after a nested scope closed"}));
    }

    // Scripts may start threads that log before the editor exists: making the editor's console
    // and loggers must leave alone the loggers those threads write through. Each round has new
    // engine loggers, as a program's start has.
    TEST(EngineLoggersAtTheEditorsStart, ThreadsLoggingMeanwhileAreNeverDisturbed)
    {
        const std::shared_ptr<spdlog::logger> previous_default = spdlog::default_logger();
        for (int round = 0; round < 300; ++round)
        {
            // The previous round's writers are joined by now, so none still holds a reference to
            // the loggers replaced here.
            platform::SetDefaultLogger(platform::MakeLogger("quiet", {std::make_shared<spdlog::sinks::null_sink_mt>()}));
            spdlog::drop("Engine");
            spdlog::register_logger(platform::MakeEngineLogger("Engine", {std::make_shared<spdlog::sinks::null_sink_mt>()}));
            std::atomic<bool> stop = false;
            std::atomic<int> started = 0;
            std::vector<std::thread> writers;
            for (int i = 0; i < 2; ++i)
                writers.emplace_back([&stop, &started, i] {
                    spdlog::logger& logger = i % 2 ? corvane::serial::Logger() : *spdlog::default_logger_raw();
                    // Counted only after the logger reference is taken, so once the count reaches
                    // 2 both writers hold theirs and CreateLogger runs against threads already
                    // using the loggers.
                    ++started;
                    while (!stop) logger.warn("progress {}", i);
                });
            while (started < 2) std::this_thread::yield();
            auto console = editor::CreateLogger();
            {
                const editor::engine_log_in_console shown(*console);
                spdlog::warn("from the editor's thread");
            }
            stop = true;
            for (std::thread& writer : writers) writer.join();
            // Exactly one message: the scope's own warning came through, and no writer's line did.
            ASSERT_EQ(console->terminal->Messages().size(), 1u) << "round " << round;
        }
        spdlog::drop("Engine");
        spdlog::set_default_logger(previous_default);
    }
}
