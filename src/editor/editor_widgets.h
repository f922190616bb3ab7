#pragma once
#include "ecs/types.h"

#include <string>

struct ImGuiTextFilter;

// Small pieces of user interface the entity panels share.
namespace corvane::editor
{
    // Labels begin with glyphs of the merged icon font, written as UTF-8.
    namespace glyph
    {
        inline constexpr const char* filter = "\uF0B0";
        inline constexpr const char* trash = "\uF1F8";
        inline constexpr const char* warning = "\uF06A";
        inline constexpr const char* plus = "\uF067";
        inline constexpr const char* minus = "\uF068";
        inline constexpr const char* plus_square = "\uF0FE";
        inline constexpr const char* floppy = "\uF0C7";
        inline constexpr const char* open_folder = "\uF07C";
    }

    // A hover tooltip, wrapped at 35 font sizes; with `marker`, over a marker drawn first.
    void HelpTooltip(const std::string& text, bool marker);

    // A name filter that keeps its text for the whole run; `width` in pixels.
    void DrawFilter(ImGuiTextFilter& filter, float width);
    // True when the filter has terms and `text` passes none of them.
    bool FilteredOut(const ImGuiTextFilter& filter, const std::string& text);

    // One entity's node in a tree: hidden id "##<archetype> [<row><running>]", visible name.
    // True when the node is open (the caller then pops it).
    bool EntityTreeNode(const std::string& archetype_name, u32 row, u32 running, const std::string& name, bool has_children, bool selected);
}
