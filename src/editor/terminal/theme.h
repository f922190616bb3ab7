#pragma once
#include "ecs/types.h"

#include <array>
#include <span>
#include <string>

namespace corvane::editor::term
{
    // A colour a theme may leave unset, in which case the widget uses ImGui's own style colour.
    struct optional_colour
    {
        f32 r = 0.0f, g = 0.0f, b = 0.0f, a = 0.0f;
        bool set = false;
    };

    // Every colour the terminal window draws with, in the order the console's colour
    // commands name them; the names are what users type, so they never change.
    enum class theme_item : u32
    {
        auto_complete_non_selected, auto_complete_selected, auto_complete_separator,
        border, border_shadow, button, button_active, button_hovered,
        cmd_backlog, cmd_history_completed, check_mark, filter_hint, filter_match,
        frame_bg, frame_bg_active, frame_bg_hovered,
        log_level_drop_down_bg, log_level_active, log_level_hovered, log_level_selected,
        log_trace, log_debug, log_info, log_warning, log_error, log_critical,
        message_panel, scrollbar_bg, scrollbar_grab, scrollbar_grab_active, scrollbar_grab_hovered,
        text, text_selected_bg, title_bg, title_bg_active, title_bg_collapsed, window_bg,
        count
    };

    constexpr std::size_t theme_item_count = static_cast<std::size_t>(theme_item::count);

    std::span<const char* const> ThemeItemNames() noexcept;

    struct theme
    {
        std::string name;
        std::array<optional_colour, theme_item_count> colours{};

        optional_colour& operator[](theme_item item) noexcept { return colours[static_cast<std::size_t>(item)]; }
        const optional_colour& operator[](theme_item item) const noexcept { return colours[static_cast<std::size_t>(item)]; }
    };

    // The themes the terminal ships with, in the order they are listed.
    std::span<const theme> Themes();
}
