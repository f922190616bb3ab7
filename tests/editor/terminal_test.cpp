/*
 * Checks the terminal itself: how it splits and completes input, which messages it shows, and how
 * it keeps its history and its backlog. Messages come in through AddMessage, AddText or Execute
 * and stay stored; the lowest level and the filter only decide which of them VisibleMessages
 * returns. Tests therefore compare the visible texts with the full list where the difference
 * matters.
 */
#include "editor/terminal/command_set.h"
#include "editor/terminal/terminal.h"
#include "editor/terminal_commands.h"

#include <gtest/gtest.h>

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
        // Blanks at either end give no words, but the second of two blanks between words gives an
        // empty one.
        EXPECT_EQ(term::SplitWords("  echo a  b  "), (Lines{"echo", "a", "", "b"}));
        EXPECT_EQ(term::SplitWords("   "), Lines{});
        EXPECT_EQ(term::SplitWords("help"), Lines{"help"});
    }

    TEST(TerminalWords, SuggestionReplacesTheLastWord)
    {
        // The added blank lets the next word be typed at once. After "echo " the last word is
        // empty, so the suggestion is appended and replaces nothing.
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
        // As the lowest level, none hides even critical messages, yet all three remain stored.
        terminal.SetMinLogLevel(term::severity::none);
        EXPECT_EQ(Visible(), Lines{});
        EXPECT_EQ(terminal.Messages().size(), 3u);
    }

    TEST_F(terminal_fixture, FilterIncludesAndExcludesWithoutCase)
    {
        for (const char* text : {"Level1 Loaded", "Level2 Saved at: x", "Playing Active Scene...", "New Scene Created"})
            terminal.AddText(text);
        // Commas separate terms, and blanks around them are ignored. A message needs one of the
        // plain terms, if there are any, and none of those with a minus: "scene,-new" drops "New
        // Scene Created" although it contains "scene".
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
        // A line equal to the one before is not stored again, outer blanks are cut off, and a
        // blank line is not stored.
        terminal.Execute("echo 1");
        terminal.Execute("echo 1");
        terminal.Execute("  echo 2 ");
        terminal.Execute("   ");
        EXPECT_EQ(terminal.History(), (Lines{"echo 1", "echo 2"}));
        EXPECT_EQ(terminal.HistoryOlder(), "echo 2");
        EXPECT_EQ(terminal.HistoryOlder(), "echo 1");
        // A step past the oldest line does not move the position, so the next newer line is "echo
        // 2". Past the newest comes an empty line once, then nothing.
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
        // Adds the numbers 0 to max_messages + 2, three too many, so 0, 1 and 2 are dropped and
        // "3" is in front.
        for (std::size_t i = 0; i < term::terminal::max_messages + 3; ++i) terminal.AddText(std::to_string(i));
        ASSERT_EQ(terminal.Messages().size(), term::terminal::max_messages);
        EXPECT_EQ(terminal.Messages().front().text, "3");
        EXPECT_EQ(terminal.Messages().back().text, std::to_string(term::terminal::max_messages + 2));
    }
}
