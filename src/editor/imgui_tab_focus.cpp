#include "editor/imgui_tab_focus.h"

#include <imgui_internal.h>

namespace corvane::editor
{
    namespace
    {
        // A tabbing request made by the Tab key, not by the editor's own focusing code.
        bool IsTabRequest(const ImGuiContext& g)
        {
            return g.NavMoveSubmitted && (g.NavMoveFlags & ImGuiNavMoveFlags_Tabbing) != 0 && (g.NavMoveFlags & ImGuiNavMoveFlags_FocusApi) == 0;
        }
    }

    bool imgui_tab_focus::TabPending()
    {
        const ImGuiContext* context = ImGui::GetCurrentContext();
        return context && IsTabRequest(*context);
    }

    void imgui_tab_focus::AfterNewFrame()
    {
        ImGuiContext* context = ImGui::GetCurrentContext();
        if (!context) return;
        ImGuiContext& g = *context;
        // A click or a Tab makes its item both the active one and the focused one. A window that
        // appears or comes back to the front focuses an item nobody reached, and a click on a
        // window's empty space or its scroll bar makes active something that takes no focus.
        if (g.ActiveId != 0 && g.ActiveId == g.NavId) m_reached = g.ActiveId;

        // Keyboard focus asked for by the editor's own code (SetKeyboardFocusHere) is left alone.
        if (!IsTabRequest(g) || g.ActiveId != 0) return;
        if (g.NavId == 0 || g.NavId != m_reached)
        {
            ImGui::NavMoveRequestCancel();
            return;
        }
        // ImGui's "no reference" direction, which starts from the window's first field.
        if (g.NavTabbingDir == 0) g.NavTabbingDir = +1;
    }
}
