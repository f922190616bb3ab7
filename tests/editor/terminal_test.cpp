#include "editor/editor_logger.h"
#include "editor/terminal/command_set.h"
#include "editor/terminal/terminal.h"
#include "editor/terminal_commands.h"

#include <gtest/gtest.h>
#include <spdlog/spdlog.h>

#include <string>
#include <vector>

namespace
{
    namespace term = corvane::editor::term;
    using Lines = std::vector<std::string>;

    struct terminal_fixture : ::testing::Test
    {
        custom_command_struct value;
        terminal_commands commands{value};
        term::terminal terminal{commands};

        Lines Visible() const
        {
            Lines out;
            for (const term::message* m : terminal.VisibleMessages()) out.push_back(m->text);
            return out;
        }
    };

    TEST(TerminalWords, SplitKeepsEmptyWordsBetweenBlanks)
    {
        EXPECT_EQ(term::SplitWords("  echo a  b  "), (Lines{"echo", "a", "", "b"}));
        EXPECT_EQ(term::SplitWords("   "), Lines{});
        EXPECT_EQ(term::SplitWords("help"), Lines{"help"});
    }

    TEST(TerminalWords, SuggestionReplacesTheLastWord)
    {
        EXPECT_EQ(term::terminal::ApplySuggestion("configure_terminal col", "colors"), "configure_terminal colors ");
        EXPECT_EQ(term::terminal::ApplySuggestion("he", "help"), "help ");
        EXPECT_EQ(term::terminal::ApplySuggestion("echo ", "x"), "echo x ");
    }

    TEST_F(terminal_fixture, LowestLevelHidesQuieterMessagesButKeepsThem)
    {
        terminal.AddMessage({term::severity::trace, "saved"});
        terminal.AddMessage({term::severity::info, "created"});
        terminal.AddMessage({term::severity::critical, "broken"});
        terminal.SetMinLogLevel(term::severity::info);
        EXPECT_EQ(Visible(), (Lines{"created", "broken"}));
        terminal.SetMinLogLevel(term::severity::trace);
        EXPECT_EQ(Visible(), (Lines{"saved", "created", "broken"}));
        terminal.SetMinLogLevel(term::severity::none);
        EXPECT_EQ(Visible(), Lines{});
        EXPECT_EQ(terminal.Messages().size(), 3u);
    }

    TEST_F(terminal_fixture, FilterIncludesAndExcludesWithoutCase)
    {
        for (const char* text : {"Level1 Loaded", "Level2 Saved at: x", "Playing Active Scene...", "New Scene Created"})
            terminal.AddText(text);
        const std::pair<const char*, Lines> cases[] = {
            {"", {"Level1 Loaded", "Level2 Saved at: x", "Playing Active Scene...", "New Scene Created"}},
            {"level", {"Level1 Loaded", "Level2 Saved at: x"}},
            {"SCENE", {"Playing Active Scene...", "New Scene Created"}},
            {"level, new", {"Level1 Loaded", "Level2 Saved at: x", "New Scene Created"}},
            {"-level", {"Playing Active Scene...", "New Scene Created"}},
            {"scene,-new", {"Playing Active Scene..."}},
            {" , ", {"Level1 Loaded", "Level2 Saved at: x", "Playing Active Scene...", "New Scene Created"}},
        };
        for (const auto& [filter, expected] : cases)
        {
            terminal.SetFilter(filter);
            EXPECT_EQ(Visible(), expected) << '"' << filter << '"';
        }
    }

    TEST_F(terminal_fixture, HistoryWalksBackAndForthWithoutRepeats)
    {
        terminal.Execute("echo 1");
        terminal.Execute("echo 1");
        terminal.Execute("  echo 2 ");
        terminal.Execute("   ");
        EXPECT_EQ(terminal.History(), (Lines{"echo 1", "echo 2"}));
        EXPECT_EQ(terminal.HistoryOlder(), "echo 2");
        EXPECT_EQ(terminal.HistoryOlder(), "echo 1");
        EXPECT_EQ(terminal.HistoryOlder(), std::nullopt);
        EXPECT_EQ(terminal.HistoryNewer(), "echo 2");
        EXPECT_EQ(terminal.HistoryNewer(), "");
        EXPECT_EQ(terminal.HistoryNewer(), std::nullopt);
    }

    TEST_F(terminal_fixture, TypedLinesAreEchoedAsCommands)
    {
        terminal.Execute("echo hi");
        ASSERT_EQ(terminal.Messages().size(), 2u);
        EXPECT_TRUE(terminal.Messages()[0].is_command);
        EXPECT_EQ(terminal.Messages()[0].text, "> echo hi");
        terminal.SetMinLogLevel(term::severity::none);
        EXPECT_EQ(Visible(), Lines{"> echo hi"}) << "the backlog of typed commands is always shown";
    }

    TEST_F(terminal_fixture, OldestMessagesGoFirstPastTheLimit)
    {
        for (std::size_t i = 0; i < term::terminal::max_messages + 3; ++i) terminal.AddText(std::to_string(i));
        ASSERT_EQ(terminal.Messages().size(), term::terminal::max_messages);
        EXPECT_EQ(terminal.Messages().front().text, "3");
        EXPECT_EQ(terminal.Messages().back().text, std::to_string(term::terminal::max_messages + 2));
    }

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
}
