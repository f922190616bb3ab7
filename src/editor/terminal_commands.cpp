/*
 * Implements the editor console's built-in commands and passes log messages on to the console's
 * message panel. The constructor fills a table sorted by name; Run and Complete look the first
 * word up in it and hand the matching function a bundle with the terminal, the shared value, the
 * words and this object. Much of the code serves configure_terminal, where the second word and the
 * word count select the completion position, colours or texts, and a companion function proposes
 * words for the same grammar. Log output takes a separate path through sink_it_ and is dropped
 * while no terminal is attached.
 */
#include "editor/terminal_commands.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <optional>
#include <span>

namespace
{
    namespace term = corvane::editor::term;

    // These lists feed the completion proposals. The commands compare against the same spellings
    // as literals, so a renamed entry has to change in both places.
    constexpr std::array<const char*, 3> sub_commands{"completion", "colors", "set-text"};
    constexpr std::array<const char*, 3> completion_positions{"disable", "to-bottom", "to-top"};
    constexpr std::array<const char*, 5> colour_sub_commands{"get-value", "list-themes", "reset-theme", "set-theme", "set-value"};
    // TextField switches on the position of a name in this list, so the two must keep the same
    // order.
    constexpr std::array<const char*, 5> text_fields{"autoscroll", "autowrap", "clear", "log level", "filter hint"};
    constexpr const char* log_level_texts = "logs";

    // Anything but the two exact words gives disable. configure_terminal therefore checks the word
    // first, so that a typing error cannot switch completion off.
    term::completion_position PositionOf(const std::string& word)
    {
        if (word == "to-top") return term::completion_position::to_top;
        if (word == "to-bottom") return term::completion_position::to_bottom;
        return term::completion_position::disable;
    }

    // The first entry that begins with the word; an empty word matches the first entry.
    template <typename List>
    std::optional<std::size_t> FirstMatch(const List& list, const std::string& word)
    {
        // List order settles ties: among the text fields "a" gives autoscroll, while "autow" gives
        // autowrap.
        for (std::size_t i = 0; i < std::size(list); ++i)
            if (std::string_view(list[i]).starts_with(word)) return i;
        return std::nullopt;
    }

    // Serves the completion proposals, so "TO" still offers "to-top". Running a command compares
    // with case. An empty prefix matches any text.
    bool StartsWithNoCase(std::string_view text, std::string_view prefix)
    {
        if (prefix.size() > text.size()) return false;
        // std::tolower is defined for unsigned char values and EOF, so a negative char has to be
        // cast first.
        for (std::size_t i = 0; i < prefix.size(); ++i)
            if (std::tolower(static_cast<unsigned char>(text[i])) != std::tolower(static_cast<unsigned char>(prefix[i]))) return false;
        return true;
    }

    // A whole decimal number from 0 to 255 and nothing else.
    std::optional<int> ParseChannel(const std::string& word)
    {
        // Three digits at most keep the sum below 1000, so it cannot overflow. "0255" is refused
        // for its length.
        if (word.empty() || word.size() > 3) return std::nullopt;
        int value = 0;
        for (const char c : word)
        {
            if (c < '0' || c > '9') return std::nullopt;
            value = value * 10 + (c - '0');
        }
        if (value > 255) return std::nullopt;
        return value;
    }

    // Rounds to the nearest integer. A channel stored as 112 / 255 may come back as 111.99999,
    // which plain truncation would print as 111.
    int ToByte(float channel) { return static_cast<int>(std::floor(channel * 255.0f + 0.5f)); }

    // Returns a reference, so the same switch serves to write a live text and to read a default
    // one. Index 4, the filter hint, takes the default branch.
    std::string& TextField(term::texts& texts, std::size_t index)
    {
        switch (index)
        {
        case 0: return texts.autoscroll;
        case 1: return texts.autowrap;
        case 2: return texts.clear;
        case 3: return texts.log_level;
        default: return texts.filter_hint;
        }
    }

    // The caller guarantees at least three words, so words[2] exists. Actions that need no item
    // finish first; set-value and get-value then share the item lookup.
    void ConfigureColours(terminal_commands::argument& arg)
    {
        const auto& words = arg.command_line;
        const std::size_t n = words.size();
        const std::string& action = words[2];

        if (n == 3 && action == "list-themes")
        {
            arg.term.AddText("Available styles: ");
            for (const term::theme& t : term::Themes()) arg.term.AddText("      " + t.name);
            return;
        }
        if (n == 3 && action == "reset-theme")
        {
            arg.term.ResetTheme();
            return;
        }
        if (n == 4 && action == "set-theme")
        {
            for (const term::theme& t : term::Themes())
            {
                if (t.name != words[3]) continue;
                // Copies the theme, so later set-value calls edit the terminal's copy and not the
                // shipped one.
                arg.term.theme = t;
                return;
            }
            arg.term.AddError("Unknown theme: " + words[3]);
            return;
        }

        // For set-value, four words unset the item, seven give red, green and blue, and eight add
        // alpha. Other combinations leave the theme untouched.
        const bool set_value = action == "set-value" && (n == 4 || n == 7 || n == 8);
        const bool get_value = action == "get-value" && n == 4;
        if (!set_value && !get_value) return;

        // The position among the names is used directly as the colour index. A prefix is enough:
        // "scroll" picks "scrollbar bg".
        const auto item = FirstMatch(term::ThemeItemNames(), words[3]);
        if (!item)
        {
            arg.term.AddError("Unknown item: " + words[3]);
            return;
        }
        term::optional_colour& colour = arg.term.theme.colours[*item];

        if (get_value)
        {
            // An unset colour has no channels of its own in use, and printing them would look like
            // a chosen colour.
            if (!colour.set)
            {
                arg.term.AddText("Current value for " + words[3] + ": unset");
                return;
            }
            arg.term.AddText("Current value for " + words[3] + ": [R:" + std::to_string(ToByte(colour.r)) + "][G:" +
                             std::to_string(ToByte(colour.g)) + "][B:" + std::to_string(ToByte(colour.b)) + "][A:" +
                             std::to_string(ToByte(colour.a)) + "] ");
            return;
        }
        if (n == 4)
        {
            // Clearing the flag is enough to hand the item back to ImGui's style; the stored
            // channels no longer count.
            colour.set = false;
            return;
        }

        const auto r = ParseChannel(words[4]);
        const auto g = ParseChannel(words[5]);
        const auto b = ParseChannel(words[6]);
        const auto a = n == 8 ? ParseChannel(words[7]) : std::optional<int>(255);
        // All channels are parsed before anything is written, so one bad number leaves the old
        // colour whole.
        if (!r || !g || !b || !a)
        {
            arg.term.AddError("Bad color argument(s)");
            return;
        }
        colour = {*r / 255.0f, *g / 255.0f, *b / 255.0f, *a / 255.0f, true};
    }

    void ConfigureText(terminal_commands::argument& arg)
    {
        const auto& words = arg.command_line;
        const std::size_t n = words.size();
        term::texts& texts = arg.term.texts;

        // Fields are tried before "logs", so "log" means the log level field and it takes the full
        // word "logs" to reach the level texts.
        if (const auto field = FirstMatch(text_fields, words[2]))
        {
            std::string& text = TextField(texts, *field);
            if (n == 4)
                text = words[3];
            else
            {
                // A freshly constructed texts supplies the default, so the wording need not be
                // repeated here.
                term::texts defaults;
                text = TextField(defaults, *field);
            }
            return;
        }
        if (std::string_view(log_level_texts).starts_with(words[2]))
        {
            // Ten words are the command, "set-text", "logs" and seven texts, in the order the
            // error message below lists.
            if (n == 10)
            {
                for (std::size_t i = 0; i < texts.levels.size(); ++i) texts.levels[i] = words[3 + i];
                return;
            }
            arg.term.AddError("Not enough/Too much arguments !");
            arg.term.AddError("You should specify, in order: trace text, debug text, info text, warning text, error text, critical text, none text");
            return;
        }
        arg.term.AddError("Unknown text field: " + words[2]);
    }
}

// Keeps a reference to the value, which must outlive this object. The order of the inserts does
// not matter, because Insert sorts. "echo" and "print" share one function, which tells them apart
// by words[0].
terminal_commands::terminal_commands(custom_command_struct& value)
    : m_name("Editor Terminal")
    , m_value(value)
{
    Insert({"clear", "clears the terminal screen", &clear, &no_completion});
    Insert({"configure_terminal", "configures terminal behaviour and appearance", &configure_terminal, &configure_terminal_complete});
    Insert({"echo", "prints text", &echo, &no_completion});
    Insert({"exit", "closes this terminal", &exit, &no_completion});
    Insert({"help", "show this help", &help, &no_completion});
    Insert({"print", "prints text", &echo, &no_completion});
    Insert({"quit", "closes this application", &quit, &no_completion});
}

// Finds the first name not less than the new one and inserts there, which keeps the table sorted
// for help. If the name is already present, the earlier row stays and the new one is dropped.
void terminal_commands::Insert(command row)
{
    const auto at = std::lower_bound(m_commands.begin(), m_commands.end(), row.name,
                                     [](const command& c, const std::string& name) { return c.name < name; });
    if (at != m_commands.end() && at->name == row.name) return;
    m_commands.insert(at, std::move(row));
}

std::vector<std::string> terminal_commands::CommandNames() const
{
    std::vector<std::string> names;
    for (const command& c : m_commands) names.push_back(c.name);
    return names;
}

// Returns false when no command has that name. A blank line counts as handled, and so does a
// command that was given bad arguments, since it reports the error itself.
bool terminal_commands::Run(terminal& term, const std::vector<std::string>& words)
{
    if (words.empty()) return true;
    for (const command& c : m_commands)
    {
        if (c.name != words[0]) continue;
        // The bundle holds references to the caller's objects, so a command must not keep it after
        // returning.
        argument arg{term, m_value, words, *this};
        c.call(arg);
        return true;
    }
    return false;
}

// The last word is the one being completed. The first must already be a whole command name,
// otherwise nothing is proposed.
std::vector<std::string> terminal_commands::Complete(terminal& term, const std::vector<std::string>& words)
{
    if (words.empty()) return {};
    for (const command& c : m_commands)
    {
        if (c.name != words[0]) continue;
        argument arg{term, m_value, words, *this};
        return c.complete(arg);
    }
    return {};
}

void terminal_commands::clear(argument& arg) { arg.term.ClearMessages(); }

void terminal_commands::configure_terminal(argument& arg)
{
    const auto& words = arg.command_line;
    const std::size_t n = words.size();
    // Checked before words[1] and words[2] are read.
    if (n < 3)
    {
        arg.term.AddError("Not enough arguments");
        return;
    }
    if (words[1] == "completion" && n == 3)
    {
        const std::string& position = words[2];
        if (position == "to-top" || position == "to-bottom" || position == "disable")
            arg.term.completion = PositionOf(position);
        else
            arg.term.AddError("Unknown completion parameter: " + position);
        return;
    }
    if (words[1] == "colors")
    {
        ConfigureColours(arg);
        return;
    }
    if (words[1] == "set-text" && (n == 3 || n == 4 || n == 10))
    {
        ConfigureText(arg);
        return;
    }
    arg.term.AddError("Unknown parameter: " + words[1]);
}

// The number of words selects the list and the words before the last must match in full; the last
// is the partial one, and an empty one gets the whole list. Complete has already turned away an
// empty word list, so back() is valid.
std::vector<std::string> terminal_commands::configure_terminal_complete(argument& arg)
{
    const auto& words = arg.command_line;
    const std::size_t w = words.size();
    const std::string& partial = words.back();
    std::vector<std::string> result;
    auto offer = [&](std::string_view candidate) {
        if (StartsWithNoCase(candidate, partial)) result.emplace_back(candidate);
    };

    if (w == 2)
    {
        for (const char* s : sub_commands) offer(s);
    }
    else if (w == 3 && words[1] == "completion")
    {
        // The position already in use is left out, as choosing it would change nothing.
        const term::completion_position current = arg.term.completion;
        for (const char* s : completion_positions)
            if (PositionOf(s) != current) offer(s);
    }
    else if (w == 3 && words[1] == "colors")
    {
        for (const char* s : colour_sub_commands) offer(s);
    }
    else if (w == 3 && words[1] == "set-text")
    {
        for (const char* s : text_fields) offer(s);
        offer(log_level_texts);
    }
    else if (w == 4 && words[1] == "colors" && words[2] == "set-theme")
    {
        for (const term::theme& t : term::Themes()) offer(t.name);
    }
    else if (w == 4 && words[1] == "colors" && (words[2] == "set-value" || words[2] == "get-value"))
    {
        for (const char* s : term::ThemeItemNames()) offer(s);
    }
    // Theme items are not in plain alphabetical order ("log trace" comes before "log debug"), so
    // the proposals are sorted here.
    std::sort(result.begin(), result.end());
    return result;
}

void terminal_commands::echo(argument& arg)
{
    const auto& words = arg.command_line;
    if (words.size() < 2)
    {
        arg.term.AddText("");
        return;
    }
    // The option check looks at the first argument alone: "echo a -b" prints "a -b".
    if (words[1].starts_with('-'))
    {
        if (words[1] == "--help" || words[1] == "-help")
            arg.term.AddText("usage: [" + words[0] + "]");
        else
            arg.term.AddError("Unknown argument: " + words[1]);
        return;
    }
    std::string line;
    for (std::size_t i = 1; i < words.size(); ++i)
    {
        // Empty words add no space, so "a", "" and "b" print as "a b".
        if (words[i].empty()) continue;
        if (!line.empty()) line += ' ';
        line += words[i];
    }
    arg.term.AddText(line);
}

// Asks this one terminal to close, while quit raises the flag in the shared value for whoever owns
// it.
void terminal_commands::exit(argument& arg) { arg.term.SetShouldClose(); }

void terminal_commands::help(argument& arg)
{
    arg.term.AddText("Available commands:");
    // The commands are kept in name order, which is also the order they are listed in.
    for (const command& c : arg.commands.Commands()) arg.term.AddText(c.name + " | " + c.description);
    arg.term.AddText("");
    arg.term.AddText("Additional information might be available using \"'command' --help\"");
}

void terminal_commands::quit(argument& arg) { arg.value.should_close = true; }

void terminal_commands::sink_it_(const spdlog::details::log_msg& msg)
{
    // Messages logged before Attach, or after Attach(nullptr), go nowhere.
    if (!m_terminal) return;
    spdlog::memory_buf_t formatted;
    // Formatting also sets the message's colour range, so the range is read after this call.
    formatter_->format(msg, formatted);
    std::string text(formatted.data(), formatted.size());
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();

    term::message line;
    // The cast relies on severity numbering its values in the same way as spdlog's levels.
    line.level = static_cast<term::severity>(msg.level);
    // The line end was cut after the range was measured, so a range that reached into it is
    // clamped to the text. This has to precede the move of the text below.
    line.colour_begin = std::min(msg.color_range_start, text.size());
    line.colour_end = std::min(msg.color_range_end, text.size());
    line.text = std::move(text);
    m_terminal->AddMessage(std::move(line));
}
