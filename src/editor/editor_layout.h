#pragma once
#include <imgui.h>

namespace corvane::editor
{
    struct panel_rect
    {
        ImVec2 position;
        ImVec2 size;
    };

    // Where each panel window goes. Without docking the editor tiles the work area itself:
    // outliner above prefabs on the left, the inspector down the right, the viewports in the
    // centre, the asset browser and the console along the bottom; window settings float
    // in the middle.
    struct panel_layout
    {
        panel_rect outliner;
        panel_rect prefabs;
        panel_rect inspector;
        panel_rect viewport;
        panel_rect asset_browser;
        panel_rect console;
        panel_rect window_settings;
    };

    // `top_bar` is the height the host window's menu bar takes from the work area.
    panel_layout ComputeLayout(ImVec2 work_position, ImVec2 work_size, float top_bar);
}
