/*
 * Builds the colour sets the terminal window can draw with and publishes them together with the
 * text name of each colour slot. Two functions fill a theme slot by slot through its enum-indexed
 * operator, and Themes() gathers their results in one static array. The names and the enum are
 * parallel lists: the console's colour commands look a typed word up in ThemeItemNames() and use
 * the position found as an index into a theme's colours, so both must keep the same order. Callers
 * get spans over static storage and change a theme by working on their own copy.
 */
#include "editor/terminal/theme.h"

namespace corvane::editor::term
{
    namespace
    {
        // Entry i names theme_item i. Lookup takes the first name that begins with the typed word,
        // so a short name must stand before the longer ones that start with it: "button" at index
        // 5 finds the plain button, which it would not if "button active" came first.
        constexpr const char* item_names[] = {
            "auto complete non selected", "auto complete selected", "auto complete separator",
            "border", "border shadow", "button", "button active", "button hovered",
            "cmd backlog", "cmd history completed", "check mark", "filter hint", "filter match",
            "frame bg", "frame bg active", "frame bg hovered",
            "log level drop down bg", "log level active", "log level hovered", "log level selected",
            "log trace", "log debug", "log info", "log warning", "log error", "log critical",
            "message panel", "scrollbar bg", "scrollbar grab", "scrollbar grab active", "scrollbar grab hovered",
            "text", "text selected bg", "title bg", "title bg active", "title bg collapsed", "window bg",
        };
        // Stops the build when an item is added to one list and not the other. It compares counts,
        // so the order still has to be kept by hand.
        static_assert(std::size(item_names) == theme_item_count);

        // Scales channels from 0..255 to 0..1 and marks the colour as set; 112 becomes about
        // 0.439. A missing alpha means opaque.
        constexpr optional_colour Rgb(int r, int g, int b, int a = 255)
        {
            return {r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f, true};
        }

        // Assigns every theme_item. An item left out would keep set = false and be drawn in
        // ImGui's style colour, which may not suit this palette.
        theme MakeDarkCherry()
        {
            // The set-theme command compares this name whole, with case and the space included.
            theme t{.name = "Dark Cherry"};
            using enum theme_item;
            t[text] = Rgb(219, 211, 213);
            t[window_bg] = Rgb(33, 20, 26);
            t[border] = Rgb(115, 41, 64);
            // Alpha 0 hides the shadow, yet the colour still counts as set, so ImGui's own shadow
            // colour does not come back.
            t[border_shadow] = Rgb(0, 0, 0, 0);
            t[button] = Rgb(112, 28, 54);
            t[button_hovered] = Rgb(156, 38, 74);
            t[button_active] = Rgb(196, 48, 92);
            t[frame_bg] = Rgb(54, 28, 38);
            t[frame_bg_hovered] = Rgb(82, 36, 52);
            t[frame_bg_active] = Rgb(112, 44, 66);
            // Alpha 160 of 255, about 63 percent, leaves the selection partly see-through.
            t[text_selected_bg] = Rgb(156, 38, 74, 160);
            t[check_mark] = Rgb(240, 120, 150);
            t[scrollbar_bg] = Rgb(33, 20, 26);
            t[scrollbar_grab] = Rgb(90, 40, 56);
            t[scrollbar_grab_hovered] = Rgb(120, 50, 72);
            t[scrollbar_grab_active] = Rgb(150, 60, 88);
            t[title_bg] = Rgb(60, 18, 32);
            t[title_bg_active] = Rgb(98, 26, 50);
            t[title_bg_collapsed] = Rgb(45, 15, 25);
            t[message_panel] = Rgb(40, 24, 31);
            t[auto_complete_non_selected] = Rgb(170, 150, 156);
            t[auto_complete_selected] = Rgb(255, 255, 255);
            t[auto_complete_separator] = Rgb(115, 41, 64);
            t[cmd_backlog] = Rgb(200, 170, 180);
            t[cmd_history_completed] = Rgb(140, 120, 126);
            t[filter_hint] = Rgb(130, 110, 118);
            t[filter_match] = Rgb(240, 120, 150);
            t[log_level_drop_down_bg] = Rgb(54, 28, 38);
            t[log_level_active] = Rgb(196, 48, 92);
            t[log_level_hovered] = Rgb(156, 38, 74);
            t[log_level_selected] = Rgb(112, 28, 54);
            t[log_trace] = Rgb(160, 160, 160);
            t[log_debug] = Rgb(130, 170, 230);
            t[log_info] = Rgb(140, 220, 140);
            t[log_warning] = Rgb(240, 200, 90);
            t[log_error] = Rgb(240, 90, 90);
            t[log_critical] = Rgb(255, 40, 40);
            return t;
        }

        // Covers the same items as the dark theme, so switching between the two leaves no colour
        // behind from the earlier one.
        theme MakeLightRainbow()
        {
            theme t{.name = "Light Rainbow"};
            using enum theme_item;
            t[text] = Rgb(30, 30, 40);
            t[window_bg] = Rgb(245, 245, 240);
            t[border] = Rgb(180, 180, 190);
            t[border_shadow] = Rgb(0, 0, 0, 0);
            t[button] = Rgb(150, 200, 255);
            t[button_hovered] = Rgb(120, 220, 170);
            t[button_active] = Rgb(255, 200, 100);
            t[frame_bg] = Rgb(230, 230, 235);
            t[frame_bg_hovered] = Rgb(215, 225, 250);
            t[frame_bg_active] = Rgb(200, 215, 250);
            t[text_selected_bg] = Rgb(255, 210, 120, 160);
            t[check_mark] = Rgb(200, 60, 160);
            t[scrollbar_bg] = Rgb(235, 235, 230);
            t[scrollbar_grab] = Rgb(190, 170, 230);
            t[scrollbar_grab_hovered] = Rgb(160, 140, 220);
            t[scrollbar_grab_active] = Rgb(130, 110, 210);
            t[title_bg] = Rgb(255, 190, 190);
            t[title_bg_active] = Rgb(255, 220, 150);
            t[title_bg_collapsed] = Rgb(200, 230, 255);
            t[message_panel] = Rgb(252, 252, 250);
            t[auto_complete_non_selected] = Rgb(120, 120, 130);
            t[auto_complete_selected] = Rgb(20, 20, 30);
            t[auto_complete_separator] = Rgb(180, 180, 190);
            t[cmd_backlog] = Rgb(90, 60, 160);
            t[cmd_history_completed] = Rgb(150, 150, 160);
            t[filter_hint] = Rgb(150, 150, 160);
            t[filter_match] = Rgb(220, 80, 40);
            t[log_level_drop_down_bg] = Rgb(240, 240, 245);
            t[log_level_active] = Rgb(255, 200, 100);
            t[log_level_hovered] = Rgb(120, 220, 170);
            t[log_level_selected] = Rgb(150, 200, 255);
            t[log_trace] = Rgb(120, 120, 120);
            t[log_debug] = Rgb(40, 110, 200);
            t[log_info] = Rgb(30, 150, 60);
            t[log_warning] = Rgb(200, 130, 0);
            t[log_error] = Rgb(210, 40, 40);
            t[log_critical] = Rgb(170, 0, 90);
            return t;
        }
    }

    std::span<const char* const> ThemeItemNames() noexcept { return item_names; }

    std::span<const theme> Themes()
    {
        // Built on the first call and kept until the program ends, so the returned span stays
        // valid. The order here is the order in which list-themes prints them.
        static const theme themes[] = {MakeDarkCherry(), MakeLightRainbow()};
        return themes;
    }
}
