#include "editor/editor_logger.h"

#include "editor/terminal/terminal.h"
#include "editor/terminal_commands.h"
#include "platform/log_lines.h"
#include "platform/printable_logger.h"

#include <gtest/gtest.h>
#include <spdlog/spdlog.h>

#include <string>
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
        EXPECT_EQ(messages[1].colour_begin, 0u);
        EXPECT_EQ(messages[1].colour_end, line.size());
        // Trace lines reach the message list but the panel shows info and above.
        ASSERT_EQ(console->terminal->VisibleMessages().size(), 1u);
    }

    TEST(EditorLoggers, MessagesAfterTheTerminalIsGoneAreDropped)
    {
        auto console = corvane::editor::CreateLogger();
        console->terminal.reset();
        spdlog::get("Editor")->info("still safe");
        SUCCEED();
    }

    TEST(EditorLoggers, EveryLoggerOfTheProgramEscapesOnceTheEditorsAreMade)
    {
        auto console = editor::CreateLogger();
        std::vector<std::string> plain;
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
            const editor::engine_log_in_console shown(*console);
            spdlog::warn(platform_test::ForgingMessage());
        }
        ASSERT_EQ(console->terminal->Messages().size(), 1u);
        platform_test::ExpectOneBoundedLine({console->terminal->Messages().front().text});
    }
}
