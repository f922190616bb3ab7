#pragma once
#include "editor/terminal/message.h"
#include "editor/terminal/theme.h"

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

struct ImGuiInputTextCallbackData;

namespace corvane::editor::term
{
    class command_set;

    // Where the completion suggestions appear while typing: above the input line, below it,
    // or not at all (Tab still completes).
    enum class completion_position : u8 { to_top = 0, to_bottom = 1, disable = 2 };

    // The labels of the terminal's own controls; the console can rename them.
    struct texts
    {
        std::string autoscroll = "autoscroll";
        std::string autowrap = "autowrap";
        std::string clear = "clear";
        std::string log_level = "log level";
        std::string filter_hint = "filter...";
        std::array<std::string, severity_count> levels{"trace", "debug", "info", "warning", "error", "critical", "none"};
    };

    // An ImGui console window: a message panel filtered by the lowest shown severity and by a
    // text filter, and an input line that runs commands of a command set, with history and
    // completion. It never closes on its own: only a command's close request ends it.
    class terminal
    {
    public:
        // Keeps this many messages; the oldest go first.
        static constexpr std::size_t max_messages = 5000;

        explicit terminal(command_set& commands, std::string window_name = "Console");
        ~terminal();
        terminal(const terminal&) = delete;
        terminal& operator=(const terminal&) = delete;

        // Draws the window; false once a close was requested (nothing is drawn then).
        bool Show();

        void AddMessage(message line);
        void AddText(std::string text) { AddMessage({severity::info, std::move(text)}); }
        void AddError(std::string text) { AddMessage({severity::warn, std::move(text)}); }
        void ClearMessages() noexcept { m_messages.clear(); }
        const std::vector<message>& Messages() const noexcept { return m_messages; }

        void SetMinLogLevel(severity level) noexcept { m_min_level = level; }
        severity MinLogLevel() const noexcept { return m_min_level; }
        // Comma-separated words, "-word" excludes, blank matches everything; no case.
        void SetFilter(const std::string& filter);
        const std::string& Filter() const noexcept { return m_filter; }
        // The messages the panel shows now, in order.
        std::vector<const message*> VisibleMessages() const;

        // Runs a typed line: it is echoed, remembered in the history and handed to the commands.
        void Execute(const std::string& line);
        // Suggestions for the last word of a partly typed line.
        std::vector<std::string> Suggestions(const std::string& input);
        // The line with its last word replaced by the suggestion (and a blank after it).
        static std::string ApplySuggestion(const std::string& input, const std::string& suggestion);
        // Walks the history from the newest line back (older) or forward (newer); nothing past
        // either end.
        std::optional<std::string> HistoryOlder();
        std::optional<std::string> HistoryNewer();
        const std::vector<std::string>& History() const noexcept { return m_history; }

        void SetShouldClose() noexcept { m_close_requested = true; }
        bool ShouldClose() const noexcept { return m_close_requested; }

        bool autoscroll = true;
        bool autowrap = true;
        completion_position completion = completion_position::to_bottom;
        term::texts texts;
        term::theme theme;

        // Leaves every colour to ImGui's style again.
        void ResetTheme() noexcept;

    private:
        void DrawSettingsBar();
        void DrawMessagePanel();
        void DrawInputLine();
        void DrawSuggestions(const std::vector<std::string>& suggestions);
        void DrawMessage(const message& line);
        static int InputCallback(::ImGuiInputTextCallbackData* data);

        command_set& m_commands;
        std::string m_window_name;
        std::vector<message> m_messages;
        severity m_min_level = severity::trace;
        std::string m_filter;
        std::vector<std::string> m_history;
        std::size_t m_history_cursor = 0;
        std::array<char, 1024> m_input{};
        std::array<char, 256> m_filter_input{};
        std::size_t m_last_message_count = 0;
        bool m_close_requested = false;
        bool m_refocus_input = false;
    };
}
