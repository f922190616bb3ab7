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

    // One entity's node in a tree: hidden id "##<archetype> [<row><running>] <global index>",
    // visible name. The index keeps ids apart where archetype names, rows and running numbers
    // meet again (a child drawn under its parent, "1" "12" against "11" "2"). True when the
    // node is open (the caller then pops it).
    std::string EntityNodeId(const std::string& archetype_name, u32 row, u32 running, u32 global_index);
    bool EntityTreeNode(const std::string& node_id, const std::string& name, bool has_children, bool selected);
}
