#include "editor/imgui_pointer_reach.h"

#include <imgui.h>
#include <imgui_internal.h>

namespace corvane::editor
{
    namespace
    {
        constexpr ImGuiWindowFlags takes_no_clicks = ImGuiWindowFlags_Tooltip | ImGuiWindowFlags_NoMouseInputs;
    }

    bool WindowStillHidden()
    {
        const ImGuiContext* context = ImGui::GetCurrentContext();
        if (!context) return false;
        // Before the next frame begins, Active tells whether the last frame began the window.
        // Only the hiding for measurement is counted: it lasts one frame, while a window hidden
        // for other reasons (a collapsed parent) may stay so, and presses must not wait on it.
        for (const ImGuiWindow* window : context->Windows)
            if (window->Active && window->HiddenFramesCannotSkipItems > 0 && !(window->Flags & takes_no_clicks)) return true;
        // Opened after the place that begins it was drawn: the next frame begins it hidden.
        for (const ImGuiPopupData& popup : context->OpenPopupStack)
            if (popup.OpenFrameCount >= context->FrameCount && (!popup.Window || !popup.Window->Active)) return true;
        return false;
    }

    bool IsOverWindow(float x, float y)
    {
        const ImGuiContext* context = ImGui::GetCurrentContext();
        if (!context) return false;
        for (const ImGuiWindow* window : context->Windows)
        {
            if (!window->Active || window->Hidden || (window->Flags & takes_no_clicks)) continue;
            if (window->Rect().Contains(ImVec2(x, y))) return true;
        }
        return false;
    }
}
