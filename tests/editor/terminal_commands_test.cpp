/*
 * Feeds typed lines to a terminal that has the editor's commands and checks what follows: the
 * messages added, their severity, the completions offered, and the theme, texts and close flags
 * changed. Each test starts from a newly built terminal, but the lines inside one test share it,
 * so later lines see what earlier ones left. Run executes a line and hands back just its output,
 * while Complete asks what could follow an unfinished line. Tests with many inputs walk a table
 * and print the input that failed.
 */
#include "editor/terminal/terminal.h"
#include "editor/terminal_commands.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
    namespace term = corvane::editor::term;

    // A console with its commands, as the editor builds it.
    struct console_fixture : ::testing::Test
    {
        // Members are built in this order: commands takes value, and terminal takes commands.
        // Moving one above what it takes would hand it an object not built yet.
        custom_command_struct value;
        terminal_commands commands{value};
        term::terminal terminal{commands};

        // The texts of the messages a line adds, commands' own echo left out.
        std::vector<std::string> Run(const std::string& line)
        {
            // New messages are found by position, so this holds only while the list stays below
            // its limit; past it old messages drop out and the index no longer marks the first new
            // one. If the line empties the list, the loop never runs and the result is empty.
            const std::size_t before = terminal.Messages().size();
            terminal.Execute(line);
            std::vector<std::string> out;
            for (std::size_t i = before; i < terminal.Messages().size(); ++i)
                if (!terminal.Messages()[i].is_command) out.push_back(terminal.Messages()[i].text);
            return out;
        }

        // Needs at least one message: back() on an empty list is undefined, so don't call it right
        // after "clear".
        term::severity LastLevel() const { return terminal.Messages().back().level; }

        std::vector<std::string> Complete(const std::string& input) { return terminal.Suggestions(input); }
    };

    using Lines = std::vector<std::string>;

    TEST_F(console_fixture, HelpListsEveryCommandInNameOrder)
    {
        // The list is compared whole, so a command added, renamed or described anew has to be
        // changed here too, at its place in name order.
        EXPECT_EQ(Run("help"), (Lines{"Available commands:", "clear | clears the terminal screen",
                                      "configure_terminal | configures terminal behaviour and appearance", "echo | prints text",
                                      "exit | closes this terminal", "help | show this help", "print | prints text",
                                      "quit | closes this application", "",
                                      "Additional information might be available using \"'command' --help\""}));
    }

    struct echo_case
    {
        const char* line;
        Lines output;
        term::severity level;
    };

    TEST_F(console_fixture, EchoAndPrintJoinWordsAndReportBadOptions)
    {
        // Runs of blanks shrink to one in the output, and a bare "echo" still adds one empty
        // message. An unknown option stops the line: "-x y" gives the warning alone, and "y" is
        // not printed.
        const echo_case cases[] = {
            {"echo a    b", {"a b"}, term::severity::info},
            {"print a    b", {"a b"}, term::severity::info},
            {"echo", {""}, term::severity::info},
            {"echo --help", {"usage: [echo]"}, term::severity::info},
            {"print -help", {"usage: [print]"}, term::severity::info},
            {"echo -x y", {"Unknown argument: -x"}, term::severity::warn},
        };
        for (const auto& c : cases)
        {
            EXPECT_EQ(Run(c.line), c.output) << c.line;
            EXPECT_EQ(LastLevel(), c.level) << c.line;
        }
    }

    TEST_F(console_fixture, ClearEmptiesTheMessageList)
    {
        Run("echo one");
        // The typed line's own echo goes as well, which is why the list is empty and not one
        // message long.
        Run("clear");
        EXPECT_TRUE(terminal.Messages().empty());
    }

    TEST_F(console_fixture, ExitClosesTheTerminalAndQuitSetsTheValue)
    {
        // "quit" comes first so that the terminal can be seen still open after it; once "exit" has
        // run, the two effects could no longer be told apart.
        Run("quit");
        EXPECT_TRUE(value.should_close);
        EXPECT_FALSE(terminal.ShouldClose());
        Run("exit");
        EXPECT_TRUE(terminal.ShouldClose());
    }

    TEST_F(console_fixture, UnknownCommandIsReportedAsAnError)
    {
        // Only the first word is named, and the level is err, where a known command given bad
        // arguments warns.
        EXPECT_EQ(Run("launch now"), (Lines{"No such command: launch"}));
        EXPECT_EQ(LastLevel(), term::severity::err);
    }

    struct configure_case
    {
        const char* line;
        Lines output;
    };

    TEST_F(console_fixture, ConfigureTerminalReportsEveryBadLine)
    {
        // The number of words counts as much as the words: "set-text zzz" is refused for its
        // field, but "set-text a b c" for the parameter itself. Colour parts must be whole numbers
        // from 0 to 255, so 256, 1x and -1 all fail alike.
        const configure_case cases[] = {
            {"configure_terminal", {"Not enough arguments"}},
            {"configure_terminal colors", {"Not enough arguments"}},
            {"configure_terminal completion up", {"Unknown completion parameter: up"}},
            {"configure_terminal completion to-top extra", {"Unknown parameter: completion"}},
            {"configure_terminal colors set-theme Nope", {"Unknown theme: Nope"}},
            {"configure_terminal colors get-value zebra", {"Unknown item: zebra"}},
            {"configure_terminal colors set-value text 256 0 0", {"Bad color argument(s)"}},
            {"configure_terminal colors set-value text 1x 0 0", {"Bad color argument(s)"}},
            {"configure_terminal colors set-value text -1 0 0", {"Bad color argument(s)"}},
            {"configure_terminal colors whatever", {}},
            {"configure_terminal set-text zzz", {"Unknown text field: zzz"}},
            {"configure_terminal set-text logs a",
             {"Not enough/Too much arguments !",
              "You should specify, in order: trace text, debug text, info text, warning text, error text, critical text, none text"}},
            {"configure_terminal set-text a b c", {"Unknown parameter: set-text"}},
            {"configure_terminal set-text logs a b", {"Unknown parameter: set-text"}},
            {"configure_terminal paint it", {"Unknown parameter: paint"}},
        };
        for (const auto& c : cases)
        {
            EXPECT_EQ(Run(c.line), c.output) << c.line;
            // With no output the last message is the echo of the typed line, whose level says
            // nothing about the command.
            if (!c.output.empty()) EXPECT_EQ(LastLevel(), term::severity::warn) << c.line;
        }
    }

    TEST_F(console_fixture, CompletionPositionIsSet)
    {
        // A new terminal is at to-bottom, so to-top goes first; otherwise the to-bottom case would
        // pass even if the command did nothing.
        const std::pair<const char*, term::completion_position> cases[] = {
            {"to-top", term::completion_position::to_top},
            {"to-bottom", term::completion_position::to_bottom},
            {"disable", term::completion_position::disable},
        };
        for (const auto& [word, position] : cases)
        {
            EXPECT_EQ(Run(std::string("configure_terminal completion ") + word), Lines{});
            EXPECT_EQ(terminal.completion, position) << word;
        }
    }

    TEST_F(console_fixture, SetValueSetsUnsetsAndRefusesColours)
    {
        // A reference, so the checks below see what each later command does to the colour.
        const auto& text = terminal.theme[term::theme_item::text];
        Run("configure_terminal colors set-value text 255 0 0");
        EXPECT_TRUE(text.set);
        EXPECT_FLOAT_EQ(text.r, 1.0f);
        EXPECT_FLOAT_EQ(text.g, 0.0f);
        EXPECT_FLOAT_EQ(text.a, 1.0f);

        Run("configure_terminal colors set-value text 255 0 0 128");
        EXPECT_FLOAT_EQ(text.a, 128.0f / 255.0f);

        // Had this line been taken, the missing fourth number would have put alpha back to 1, so
        // alpha shows that nothing was written.
        Run("configure_terminal colors set-value text 256 0 0");
        EXPECT_FLOAT_EQ(text.a, 128.0f / 255.0f) << "a refused value leaves the colour as it was";

        EXPECT_EQ(Run("configure_terminal colors get-value text"), (Lines{"Current value for text: [R:255][G:0][B:0][A:128] "}));
        Run("configure_terminal colors set-value text");
        EXPECT_FALSE(text.set);
        EXPECT_EQ(Run("configure_terminal colors get-value text"), (Lines{"Current value for text: unset"}));
    }

    TEST_F(console_fixture, ItemWordsMatchTheFirstItemTheyBegin)
    {
        // Several items begin with "log"; the first of them is used for writing and reading alike.
        // The answer repeats the word as typed, not the item's full name, and alpha is 255 when
        // left out.
        Run("configure_terminal colors set-value log 1 2 3");
        EXPECT_TRUE(terminal.theme[term::theme_item::log_level_drop_down_bg].set);
        EXPECT_EQ(Run("configure_terminal colors get-value log"), (Lines{"Current value for log: [R:1][G:2][B:3][A:255] "}));
    }

    TEST_F(console_fixture, ThemesAreListedSetAndReset)
    {
        EXPECT_EQ(Run("configure_terminal colors list-themes"), (Lines{"Available styles: ", "      Dark Cherry", "      Light Rainbow"}));
        Run("configure_terminal colors set-theme Light Rainbow");
        EXPECT_EQ(terminal.theme.name, "") << "a theme name with a blank is two words: not a theme";
        Run("configure_terminal colors set-theme Dark");
        EXPECT_EQ(terminal.theme.name, "");

        terminal.theme = term::Themes()[1];
        // Without a colour set beforehand, the check after the reset would pass even if the reset
        // did nothing.
        ASSERT_TRUE(terminal.theme[term::theme_item::window_bg].set);
        Run("configure_terminal colors reset-theme");
        for (const auto& colour : terminal.theme.colours) EXPECT_FALSE(colour.set);
    }

    TEST_F(console_fixture, SetTextRenamesAndRestoresControls)
    {
        // The start of a field's name is enough, so "autos" finds autoscroll. Leaving out the new
        // text brings the default back.
        Run("configure_terminal set-text autos scroll!");
        EXPECT_EQ(terminal.texts.autoscroll, "scroll!");
        Run("configure_terminal set-text autos");
        EXPECT_EQ(terminal.texts.autoscroll, "autoscroll");
        Run("configure_terminal set-text filter search");
        EXPECT_EQ(terminal.texts.filter_hint, "search");
        // The logs field takes seven texts at once, in the order of the levels from trace to none.
        Run("configure_terminal set-text logs t d i w e c n");
        EXPECT_EQ(terminal.texts.levels, (std::array<std::string, 7>{"t", "d", "i", "w", "e", "c", "n"}));
    }

    struct completion_case
    {
        const char* input;
        Lines suggestions;
    };

    TEST_F(console_fixture, ConfigureTerminalCompletesEachWord)
    {
        // A blank at the end starts a new, empty word, so everything that fits there is offered;
        // without it the last word is matched by its beginning, whatever its case. Names that
        // contain blanks are offered whole but not completed past the first one: in "log w" the
        // word "log" already counts as the item.
        const completion_case cases[] = {
            {"conf", {"configure_terminal"}},
            {"e", {"echo", "exit"}},
            {"configure_terminal ", {"colors", "completion", "set-text"}},
            {"configure_terminal CO", {"colors", "completion"}},
            {"configure_terminal completion ", {"disable", "to-top"}},
            {"configure_terminal colors ", {"get-value", "list-themes", "reset-theme", "set-theme", "set-value"}},
            {"configure_terminal set-text ", {"autoscroll", "autowrap", "clear", "filter hint", "log level", "logs"}},
            {"configure_terminal colors set-theme ", {"Dark Cherry", "Light Rainbow"}},
            {"configure_terminal colors set-value SCROLL", {"scrollbar bg", "scrollbar grab", "scrollbar grab active", "scrollbar grab hovered"}},
            {"configure_terminal colors set-value log w", {}},
            {"configure_terminal colors get-value scrollbar grab", {}},
            {"configure_terminal colors set-value text ", {}},
            {"echo ", {}},
            {"help he", {}},
        };
        for (const auto& c : cases) EXPECT_EQ(Complete(c.input), c.suggestions) << '"' << c.input << '"';

        const auto all_items = Complete("configure_terminal colors get-value ");
        // A theme item added or removed changes this count.
        EXPECT_EQ(all_items.size(), 37u);
        EXPECT_TRUE(std::is_sorted(all_items.begin(), all_items.end()));
    }

    TEST_F(console_fixture, CompletionOffersOnlyOtherPositions)
    {
        // The position in use is left out, so the offer depends on the terminal's state and not
        // just on the input.
        terminal.completion = term::completion_position::disable;
        EXPECT_EQ(Complete("configure_terminal completion "), (Lines{"to-bottom", "to-top"}));
    }
}
