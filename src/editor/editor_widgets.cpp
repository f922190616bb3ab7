/*
 * Wraps the ImGui calls for tooltips, name filters and entity tree nodes so that the panels draw
 * them alike.
 */
#include "editor/editor_widgets.h"

#include <imgui.h>

#include <string>

namespace corvane::editor
{
    void HelpTooltip(const std::string& text, bool marker)
    {
        if (marker) ImGui::TextDisabled("%s", glyph::warning);
        // ImGui answers for the last item submitted: the marker if one was drawn, otherwise the
        // caller's own item. The call must therefore come straight after that item.
        if (!ImGui::IsItemHovered()) return;
        ImGui::BeginTooltip();
        ImGui::PushTextWrapPos(ImGui::GetFontSize() * 35.0f);
        ImGui::TextUnformatted(text.c_str());
        ImGui::PopTextWrapPos();
        ImGui::EndTooltip();
    }

    void DrawFilter(ImGuiTextFilter& filter, float width)
    {
        filter.Draw(glyph::filter, width);
    }

    bool FilteredOut(const ImGuiTextFilter& filter, const std::string& text)
    {
        return filter.IsActive() && !filter.PassFilter(text.c_str());
    }

    std::string EntityNodeId(const std::string& archetype_name, u32 row, u32 running, u32 global_index)
    {
        return "##" + archetype_name + " [" + std::to_string(row) + std::to_string(running) + "] " + std::to_string(global_index);
    }

    bool EntityTreeNode(const std::string& node_id, const std::string& name, bool has_children, bool selected)
    {
        // With OpenOnArrow a single click on the name does not fold the node, which leaves that
        // click free for selecting.
        ImGuiTreeNodeFlags flags = ImGuiTreeNodeFlags_SpanAvailWidth | ImGuiTreeNodeFlags_OpenOnArrow;
        // A leaf has no arrow but still counts as open, so it needs a pop too.
        flags |= has_children ? ImGuiTreeNodeFlags_DefaultOpen : ImGuiTreeNodeFlags_Leaf;
        if (selected) flags |= ImGuiTreeNodeFlags_Selected;
        // The name is user text: drawn as it stands, never as a format.
        return ImGui::TreeNodeEx(node_id.c_str(), flags, "%s", name.c_str());
    }
}
