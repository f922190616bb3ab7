/*
 * Runs a console window: stores messages, filters and draws them, and turns typed lines into calls
 * on a command set. A line goes from the input buffer to Execute, which records it in the history,
 * echoes it as a message and hands its words to the commands; what they report comes back through
 * AddMessage. Show draws the settings bar, message panel and input line in that order each frame.
 * While the user types, ImGui calls InputCallback, which rewrites the line from the history or the
 * suggestions. The message count of the last frame drives scrolling.
 */
#include "editor/terminal/terminal.h"

#include "editor/terminal/command_set.h"

#include <imgui.h>

#include <algorithm>
#include <cctype>
#include <cstring>

namespace corvane::editor::term
{
    namespace
    {
        // An empty word is found in every text.
        bool ContainsNoCase(const std::string& text, const std::string& word)
        {
            if (word.empty()) return true;
            // The character goes in as unsigned because std::tolower is undefined for negative
            // values other than EOF, which bytes of non-ASCII text can be where char is signed.
            auto lower = [](unsigned char c) { return static_cast<char>(std::tolower(c)); };
            return std::search(text.begin(), text.end(), word.begin(), word.end(),
                               [&](char a, char b) { return lower(a) == lower(b); }) != text.end();
        }

        std::string Trim(const std::string& text)
        {
            const auto first = text.find_first_not_of(" \t");
            if (first == std::string::npos) return {};
            const auto last = text.find_last_not_of(" \t");
            return text.substr(first, last - first + 1);
        }

        // An exclusion wins wherever it stands, while one matching inclusion is enough. With
        // "net,-ping", "Net up" passes, "net ping" fails on the exclusion and "disk" fails for
        // lack of an inclusion; with "-ping" alone, "disk" passes.
        bool PassesFilter(const std::string& text, const std::string& filter)
        {
            bool has_include = false;
            bool included = false;
            std::size_t start = 0;
            // The last word sets start to size + 1, which ends the loop. For "a,b" start goes 0,
            // 2, 4 against a size of 3.
            while (start <= filter.size())
            {
                std::size_t comma = filter.find(',', start);
                if (comma == std::string::npos) comma = filter.size();
                std::string word = Trim(filter.substr(start, comma - start));
                start = comma + 1;
                if (word.empty()) continue;
                if (word[0] == '-')
                {
                    // A lone "-" excludes nothing; without the size check its empty word would
                    // match, and hide, every message.
                    if (word.size() > 1 && ContainsNoCase(text, word.substr(1))) return false;
                    continue;
                }
                has_include = true;
                if (ContainsNoCase(text, word)) included = true;
            }
            return !has_include || included;
        }

        ImVec4 ToImGui(const optional_colour& c) { return {c.r, c.g, c.b, c.a}; }

        // Theme items that stand for an ImGui style colour inside the terminal window.
        struct style_mapping { theme_item item; ImGuiCol colour; };
        constexpr style_mapping window_colours[] = {
            {theme_item::border, ImGuiCol_Border},
            {theme_item::border_shadow, ImGuiCol_BorderShadow},
            {theme_item::button, ImGuiCol_Button},
            {theme_item::button_active, ImGuiCol_ButtonActive},
            {theme_item::button_hovered, ImGuiCol_ButtonHovered},
            {theme_item::check_mark, ImGuiCol_CheckMark},
            {theme_item::frame_bg, ImGuiCol_FrameBg},
            {theme_item::frame_bg_active, ImGuiCol_FrameBgActive},
            {theme_item::frame_bg_hovered, ImGuiCol_FrameBgHovered},
            {theme_item::scrollbar_bg, ImGuiCol_ScrollbarBg},
            {theme_item::scrollbar_grab, ImGuiCol_ScrollbarGrab},
            {theme_item::scrollbar_grab_active, ImGuiCol_ScrollbarGrabActive},
            {theme_item::scrollbar_grab_hovered, ImGuiCol_ScrollbarGrabHovered},
            {theme_item::text, ImGuiCol_Text},
            {theme_item::text_selected_bg, ImGuiCol_TextSelectedBg},
            {theme_item::title_bg, ImGuiCol_TitleBg},
            {theme_item::title_bg_active, ImGuiCol_TitleBgActive},
            {theme_item::title_bg_collapsed, ImGuiCol_TitleBgCollapsed},
            {theme_item::window_bg, ImGuiCol_WindowBg},
            {theme_item::log_level_drop_down_bg, ImGuiCol_PopupBg},
            {theme_item::log_level_active, ImGuiCol_HeaderActive},
            {theme_item::log_level_hovered, ImGuiCol_HeaderHovered},
            {theme_item::log_level_selected, ImGuiCol_Header},
        };

        // Pushes the colours a theme sets and pops exactly those again.
        class scoped_colours
        {
        public:
            // Colours the theme leaves unset are not pushed, so ImGui's own style shows through;
            // the count records how many were.
            scoped_colours(const theme& t, std::span<const style_mapping> mappings)
            {
                for (const auto& m : mappings)
                    if (t[m.item].set)
                    {
                        ImGui::PushStyleColor(m.colour, ToImGui(t[m.item]));
                        ++m_count;
                    }
            }
            ~scoped_colours() { ImGui::PopStyleColor(m_count); }
            // A copy would pop the same colours a second time and unbalance ImGui's stack.
            scoped_colours(const scoped_colours&) = delete;
            scoped_colours& operator=(const scoped_colours&) = delete;

        private:
            int m_count = 0;
        };

        // Falls back to a built-in colour where the theme sets none. severity::none has index 6,
        // past the six entries, and gets the normal text colour.
        ImVec4 LevelColour(const theme& t, severity level)
        {
            // Indexed by severity value, so this list and the fallback below must keep the enum's
            // order.
            static constexpr theme_item items[] = {theme_item::log_trace, theme_item::log_debug, theme_item::log_info,
                                                   theme_item::log_warning, theme_item::log_error, theme_item::log_critical};
            static const ImVec4 fallback[] = {{0.6f, 0.6f, 0.6f, 1.0f}, {0.4f, 0.7f, 1.0f, 1.0f}, {0.4f, 0.9f, 0.4f, 1.0f},
                                                  {1.0f, 0.8f, 0.2f, 1.0f}, {1.0f, 0.35f, 0.35f, 1.0f}, {1.0f, 0.1f, 0.1f, 1.0f}};
            const auto index = static_cast<std::size_t>(level);
            if (index >= std::size(items)) return ImGui::GetStyleColorVec4(ImGuiCol_Text);
            const optional_colour& c = t[items[index]];
            return c.set ? ToImGui(c) : fallback[index];
        }
    }

    // Blanks and tabs at the ends are trimmed first and give no words; a tab inside the line does
    // not split it. "load  a" gives "load", "" and "a", and a blank line gives no words at all.
    std::vector<std::string> SplitWords(const std::string& line)
    {
        std::vector<std::string> words;
        const std::string trimmed = Trim(line);
        if (trimmed.empty()) return words;
        std::size_t start = 0;
        while (true)
        {
            const std::size_t blank = trimmed.find(' ', start);
            words.push_back(trimmed.substr(start, blank == std::string::npos ? std::string::npos : blank - start));
            if (blank == std::string::npos) break;
            start = blank + 1;
        }
        return words;
    }

    // The command set is held by reference and called again in the destructor, so it must outlive
    // the terminal.
    terminal::terminal(command_set& commands, std::string window_name)
        : m_commands(commands)
        , m_window_name(std::move(window_name))
    {
        m_commands.Attach(this);
    }

    terminal::~terminal() { m_commands.Attach(nullptr); }

    // May move or erase stored messages, so pointers from an earlier VisibleMessages call must not
    // be used afterwards.
    void terminal::AddMessage(message line)
    {
        if (m_messages.size() >= max_messages)
        {
            // Makes room for exactly one more: with 5000 stored, drop is 1, and the push below
            // brings the count back to 5000.
            const std::size_t drop = m_messages.size() - max_messages + 1;
            m_messages.erase(m_messages.begin(), m_messages.begin() + static_cast<std::ptrdiff_t>(drop));
            // At the limit the count stays the same after each new message, so the panel could not
            // see the change; zero makes the counts differ and autoscroll still follows.
            m_last_message_count = 0;
        }
        m_messages.push_back(std::move(line));
    }

    void terminal::SetFilter(const std::string& filter)
    {
        m_filter = filter;
        // The filter box holds at most 255 bytes of the filter, while m_filter keeps it whole.
        // strncpy writes no terminator when the text fills its range, hence the explicit one
        // below.
        std::strncpy(m_filter_input.data(), filter.c_str(), m_filter_input.size() - 1);
        m_filter_input.back() = '\0';
    }

    // The pointers lead into m_messages and hold until a message is added or the list is cleared.
    std::vector<const message*> terminal::VisibleMessages() const
    {
        std::vector<const message*> shown;
        for (const message& line : m_messages)
        {
            // Echoed commands skip the severity test but not the text filter. With the minimum at
            // none, they are all that can show.
            if (!line.is_command && (line.level < m_min_level || m_min_level == severity::none)) continue;
            if (!PassesFilter(line.text, m_filter)) continue;
            shown.push_back(&line);
        }
        return shown;
    }

    void terminal::Execute(const std::string& line)
    {
        const std::string trimmed = Trim(line);
        if (trimmed.empty()) return;
        // A line equal to the one just before it is not stored again, so walking back does not
        // stop on repeats.
        if (m_history.empty() || m_history.back() != trimmed) m_history.push_back(trimmed);
        // One past the newest entry means no walk is under way; the next HistoryOlder then returns
        // the newest line.
        m_history_cursor = m_history.size();

        // Echoed before the command runs, so that the command's own messages come below it.
        AddMessage({.level = severity::info, .text = "> " + trimmed, .is_command = true});
        const std::vector<std::string> words = SplitWords(trimmed);
        // words.front() exists because a line that trims to nothing has already returned.
        if (!m_commands.Run(*this, words)) AddMessage({severity::err, "No such command: " + words.front()});
    }

    // While the first word is being typed, command names are offered; from the second word on, the
    // command set decides. "lo" is matched against the names, but "load " becomes "load" and ""
    // and goes to Complete.
    std::vector<std::string> terminal::Suggestions(const std::string& input)
    {
        const std::size_t first = input.find_first_not_of(' ');
        if (first == std::string::npos) return {};
        std::vector<std::string> words = SplitWords(input);
        // A trailing blank starts a new, empty word.
        if (!input.empty() && input.back() == ' ') words.emplace_back();

        std::vector<std::string> result;
        if (words.size() == 1)
        {
            // rfind from position 0 can match only at the start, which makes it a prefix test. The
            // names keep the order CommandNames gave.
            for (const std::string& name : m_commands.CommandNames())
                if (name.rfind(words[0], 0) == 0) result.push_back(name);
            return result;
        }
        return m_commands.Complete(*this, words);
    }

    // "load le" with "level" becomes "load level ". The blank at the end makes the next
    // Suggestions call start a new word.
    std::string terminal::ApplySuggestion(const std::string& input, const std::string& suggestion)
    {
        const std::size_t blank = input.find_last_of(' ');
        const std::string head = blank == std::string::npos ? std::string{} : input.substr(0, blank + 1);
        return head + suggestion + " ";
    }

    // The cursor runs from 0 to the history's size. With two lines it starts at 2, then gives
    // entries 1 and 0, and then nothing, staying at 0.
    std::optional<std::string> terminal::HistoryOlder()
    {
        if (m_history.empty() || m_history_cursor == 0) return std::nullopt;
        return m_history[--m_history_cursor];
    }

    // Stepping past the newest entry returns an empty string, which clears the input line; nullopt
    // leaves the line as it is.
    std::optional<std::string> terminal::HistoryNewer()
    {
        if (m_history_cursor >= m_history.size()) return std::nullopt;
        ++m_history_cursor;
        if (m_history_cursor == m_history.size()) return std::string{};
        return m_history[m_history_cursor];
    }

    void terminal::ResetTheme() noexcept
    {
        // Only the flags are cleared; the colour values stay stored but are not used while unset.
        for (auto& colour : theme.colours) colour.set = false;
    }

    bool terminal::Show()
    {
        if (m_close_requested) return false;

        // Lives until the function returns, so the colours cover the whole window and are popped
        // after End.
        scoped_colours colours(theme, window_colours);
        // Escape only leaves the input line; the window stays until a command closes it.
        if (ImGui::Begin(m_window_name.c_str()))
        {
            DrawSettingsBar();
            DrawMessagePanel();
            DrawInputLine();
        }
        // ImGui requires End even when Begin returned false for a collapsed or hidden window.
        ImGui::End();
        // Asked again because a command run from the input line may have requested the close
        // during this frame.
        return !m_close_requested;
    }

    void terminal::DrawSettingsBar()
    {
        if (ImGui::Button(texts.clear.c_str())) ClearMessages();
        ImGui::SameLine();
        ImGui::Checkbox(texts.autoscroll.c_str(), &autoscroll);
        ImGui::SameLine();
        ImGui::Checkbox(texts.autowrap.c_str(), &autowrap);
        ImGui::SameLine();

        // Wide enough for the word "critical" plus two frame heights for the arrow button and
        // padding.
        ImGui::SetNextItemWidth(ImGui::CalcTextSize("critical").x + ImGui::GetFrameHeight() * 2.0f);
        const auto current = static_cast<std::size_t>(m_min_level);
        // "##" hides the label but keeps it as the widget's ID; the visible label is drawn to the
        // right of the box instead.
        if (ImGui::BeginCombo(("##" + texts.log_level).c_str(), texts.levels[current].c_str()))
        {
            for (std::size_t i = 0; i < severity_count; ++i)
                if (ImGui::Selectable(texts.levels[i].c_str(), i == current)) m_min_level = static_cast<severity>(i);
            ImGui::EndCombo();
        }
        ImGui::SameLine();
        ImGui::TextUnformatted(texts.log_level.c_str());
        // The filter goes on its own line when the window is too narrow for it.
        constexpr float min_filter_width = 120.0f;
        ImGui::SameLine();
        if (ImGui::GetContentRegionAvail().x < min_filter_width) ImGui::NewLine();

        // ImGui draws the hint in its disabled text colour, so the theme's hint colour replaces
        // that one around this widget.
        const optional_colour& hint = theme[theme_item::filter_hint];
        if (hint.set) ImGui::PushStyleColor(ImGuiCol_TextDisabled, ToImGui(hint));
        ImGui::SetNextItemWidth(-1.0f);
        if (ImGui::InputTextWithHint("##terminal_filter", texts.filter_hint.c_str(), m_filter_input.data(), m_filter_input.size()))
            m_filter = m_filter_input.data();
        if (hint.set) ImGui::PopStyleColor();
    }

    void terminal::DrawMessagePanel()
    {
        // Room for the input line, and for the suggestions when they are shown.
        const float lines = completion == completion_position::disable ? 1.0f : 2.0f;
        // (The settings bar above may have wrapped; the child takes what is left either way.)
        const float input_height = ImGui::GetFrameHeightWithSpacing() * lines;
        const optional_colour& panel = theme[theme_item::message_panel];
        if (panel.set) ImGui::PushStyleColor(ImGuiCol_ChildBg, ToImGui(panel));
        // A negative height leaves that much space free at the bottom of the window. Without
        // wrapping, long lines need the horizontal scrollbar.
        ImGui::BeginChild("##terminal_messages", ImVec2(0.0f, -input_height), true,
                          autowrap ? ImGuiWindowFlags_None : ImGuiWindowFlags_HorizontalScrollbar);
        for (const message* line : VisibleMessages()) DrawMessage(*line);
        // Scrolls only when the count has changed, so the user can scroll back while nothing new
        // arrives. It must follow the last message, since it scrolls to the current draw position.
        if (autoscroll && m_messages.size() != m_last_message_count) ImGui::SetScrollHereY(1.0f);
        m_last_message_count = m_messages.size();
        ImGui::EndChild();
        if (panel.set) ImGui::PopStyleColor();
    }

    void terminal::DrawMessage(const message& line)
    {
        // Zero wraps at the window's edge, a negative value turns wrapping off.
        const float wrap = autowrap ? 0.0f : -1.0f;
        ImGui::PushTextWrapPos(wrap);
        if (line.is_command)
        {
            const optional_colour& backlog = theme[theme_item::cmd_backlog];
            ImGui::PushStyleColor(ImGuiCol_Text, backlog.set ? ToImGui(backlog) : ImGui::GetStyleColorVec4(ImGuiCol_TextDisabled));
            ImGui::TextUnformatted(line.text.c_str());
            ImGui::PopStyleColor();
        }
        else
        {
            // Fits the range to the text, with begin first because std::clamp needs its low bound
            // not above its high one. For 10 characters, [4, 20) becomes [4, 10), while [12, 15)
            // becomes [10, 10), which is empty and colours the whole line.
            const std::size_t begin = std::min(line.colour_begin, line.text.size());
            const std::size_t end = std::clamp(line.colour_end, begin, line.text.size());
            const bool whole = begin == end;
            const char* text = line.text.c_str();
            const ImVec4 colour = LevelColour(theme, line.level);
            if (whole)
            {
                ImGui::PushStyleColor(ImGuiCol_Text, colour);
                ImGui::TextUnformatted(text, text + line.text.size());
                ImGui::PopStyleColor();
            }
            else
            {
                // Three runs on one line: before, inside and after the coloured range.
                if (begin > 0)
                {
                    ImGui::TextUnformatted(text, text + begin);
                    // Zero spacing joins the runs without a gap, as if drawn in one piece.
                    ImGui::SameLine(0.0f, 0.0f);
                }
                ImGui::PushStyleColor(ImGuiCol_Text, colour);
                ImGui::TextUnformatted(text + begin, text + end);
                ImGui::PopStyleColor();
                if (end < line.text.size())
                {
                    ImGui::SameLine(0.0f, 0.0f);
                    ImGui::TextUnformatted(text + end, text + line.text.size());
                }
            }
        }
        ImGui::PopTextWrapPos();
    }

    // Static because ImGui takes a plain function pointer; the terminal itself arrives through
    // UserData, passed as `this` by DrawInputLine.
    int terminal::InputCallback(ImGuiInputTextCallbackData* data)
    {
        auto& self = *static_cast<terminal*>(data->UserData);
        // The text is changed through ImGui's own calls, which keep its length and cursor in step
        // with the buffer.
        auto replace = [data](const std::string& text) {
            data->DeleteChars(0, data->BufTextLen);
            data->InsertChars(0, text.c_str());
        };
        if (data->EventFlag == ImGuiInputTextFlags_CallbackHistory)
        {
            const auto line = data->EventKey == ImGuiKey_UpArrow ? self.HistoryOlder() : self.HistoryNewer();
            if (line) replace(*line);
        }
        else if (data->EventFlag == ImGuiInputTextFlags_CallbackCompletion)
        {
            const std::string input(data->Buf, static_cast<std::size_t>(data->BufTextLen));
            const std::vector<std::string> suggestions = self.Suggestions(input);
            if (suggestions.size() == 1)
            {
                replace(ApplySuggestion(input, suggestions.front()));
            }
            else if (suggestions.size() > 1)
            {
                // Several candidates: extend the word by what they all share.
                std::string common = suggestions.front();
                // The shared beginning can only shrink: "load" and "log" leave "lo".
                for (const std::string& s : suggestions)
                {
                    std::size_t n = 0;
                    while (n < common.size() && n < s.size() && common[n] == s[n]) ++n;
                    common.resize(n);
                }
                const std::size_t blank = input.find_last_of(' ');
                const std::string head = blank == std::string::npos ? std::string{} : input.substr(0, blank + 1);
                // Replaces the word only when that makes it longer. Typing "l" with "load" and
                // "log" on offer gives "lo"; pressing Tab again changes nothing, as 2 is not
                // greater than 2.
                if (common.size() > input.size() - head.size()) replace(head + common);
            }
        }
        return 0;
    }

    void terminal::DrawInputLine()
    {
        // Taken before the input widget runs, so the suggestions drawn this frame belong to the
        // text as it stood at the frame's start.
        const std::string typed = m_input.data();
        const std::vector<std::string> suggestions =
            completion == completion_position::disable ? std::vector<std::string>{} : Suggestions(typed);
        if (completion == completion_position::to_top) DrawSuggestions(suggestions);

        // Taking the keyboard would close a popup over the console (the question `quit` asks,
        // say): the input line waits for it to be answered.
        if (m_refocus_input && !ImGui::IsPopupOpen("", ImGuiPopupFlags_AnyPopup))
        {
            // Focus goes to the next widget, so no other widget may come between this call and the
            // input line.
            ImGui::SetKeyboardFocusHere();
            m_refocus_input = false;
        }
        ImGui::SetNextItemWidth(-1.0f);
        constexpr ImGuiInputTextFlags flags = ImGuiInputTextFlags_EnterReturnsTrue | ImGuiInputTextFlags_CallbackHistory |
                                              ImGuiInputTextFlags_CallbackCompletion;
        if (ImGui::InputText("##terminal_input", m_input.data(), m_input.size(), flags, &terminal::InputCallback, this))
        {
            // Copied first because the buffer is emptied before the command runs.
            const std::string line = m_input.data();
            m_input.fill('\0');
            Execute(line);
            // Enter ends editing in ImGui, so the focus is asked back for the next frame.
            m_refocus_input = true;
        }

        if (completion == completion_position::to_bottom) DrawSuggestions(suggestions);
    }

    void terminal::DrawSuggestions(const std::vector<std::string>& suggestions)
    {
        // The buffer is checked as well as the list: after Enter it is already empty, while the
        // list still holds suggestions for the line just run.
        if (suggestions.empty() || m_input[0] == '\0') return;
        const optional_colour& normal = theme[theme_item::auto_complete_non_selected];
        const optional_colour& first = theme[theme_item::auto_complete_selected];
        const optional_colour& separator = theme[theme_item::auto_complete_separator];
        for (std::size_t i = 0; i < suggestions.size(); ++i)
        {
            if (i > 0)
            {
                ImGui::SameLine();
                ImGui::TextColored(separator.set ? ToImGui(separator) : ImGui::GetStyleColorVec4(ImGuiCol_TextDisabled), "|");
                ImGui::SameLine();
            }
            const optional_colour& c = i == 0 ? first : normal;
            // The "%s" keeps percent signs in a suggestion from being read as format codes. The
            // first suggestion falls back to the normal text colour and the others to the disabled
            // one.
            ImGui::TextColored(c.set ? ToImGui(c) : ImGui::GetStyleColorVec4(i == 0 ? ImGuiCol_Text : ImGuiCol_TextDisabled),
                               "%s", suggestions[i].c_str());
        }
    }
}
