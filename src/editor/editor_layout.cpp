/*
 * Turns the work area into one pixel rectangle per panel. ComputeLayout clamps the area, splits it
 * by fixed shares and passes each piece through Rect for rounding; it keeps no state, so equal
 * input gives equal output.
 */
#include "editor/editor_layout.h"

#include <algorithm>
#include <cmath>

namespace corvane::editor
{
    namespace
    {
        constexpr float left_share = 0.18f;
        constexpr float right_share = 0.22f;
        constexpr float bottom_share = 0.30f;
        constexpr float outliner_share = 0.55f;
        constexpr float browser_share = 0.55f;
        constexpr float settings_width = 420.0f;
        constexpr float settings_height = 180.0f;

        // Whole pixels, never empty: ImGui asserts on windows of no size.
        panel_rect Rect(float x, float y, float w, float h)
        {
            // A width of 345.6 becomes 345, and 0.4 becomes 1.
            return {{std::floor(x), std::floor(y)}, {std::max(1.0f, std::floor(w)), std::max(1.0f, std::floor(h))}};
        }
    }

    panel_layout ComputeLayout(ImVec2 work_position, ImVec2 work_size, float top_bar)
    {
        const float x = work_position.x;
        const float y = work_position.y + top_bar;
        const float width = std::max(1.0f, work_size.x);
        // Clamped before the split, so a bar taller than the work area cannot produce negative
        // panel sizes.
        const float height = std::max(1.0f, work_size.y - top_bar);

        const float left = width * left_share;
        const float right = width * right_share;
        // The centre takes what the sides leave: a width of 1000 gives 180 left, 220 right and
        // about 600 here.
        const float centre = width - left - right;
        const float bottom = height * bottom_share;
        const float top = height - bottom;
        const float band = left + centre;

        panel_layout layout;
        layout.outliner = Rect(x, y, left, top * outliner_share);
        layout.prefabs = Rect(x, y + top * outliner_share, left, top * (1.0f - outliner_share));
        layout.viewport = Rect(x + left, y, centre, top);
        layout.inspector = Rect(x + band, y, right, height);
        layout.asset_browser = Rect(x, y + top, band * browser_share, bottom);
        layout.console = Rect(x + band * browser_share, y + top, band * (1.0f - browser_share), bottom);
        // The settings window shrinks to fit a small area; at width 1920 it keeps 420 and starts
        // 750 from the left edge.
        const float settings_w = std::min(settings_width, width);
        const float settings_h = std::min(settings_height, height);
        layout.window_settings = Rect(x + (width - settings_w) / 2.0f, y + (height - settings_h) / 2.0f, settings_w, settings_h);
        return layout;
    }
}
