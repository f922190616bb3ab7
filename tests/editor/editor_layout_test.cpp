/*
 * Checks the rectangles ComputeLayout gives the editor's panels for several work areas. For
 * ordinary sizes, the tiles must stay inside the area below the menu bar, not overlap, and nearly
 * fill it, which together show a proper tiling; for tiny, empty or negative sizes only a minimum
 * size is required.
 */
#include "editor/editor_layout.h"

#include <gtest/gtest.h>

namespace
{
    namespace editor = corvane::editor;

    // The comparisons are strict, so panels that merely share an edge do not overlap: one spanning
    // x from 0 to 100 and another starting at 100 fail 100 < 100.
    bool Overlap(const editor::panel_rect& a, const editor::panel_rect& b)
    {
        return a.position.x < b.position.x + b.size.x && b.position.x < a.position.x + a.size.x &&
               a.position.y < b.position.y + b.size.y && b.position.y < a.position.y + a.size.y;
    }

    float Area(const editor::panel_rect& r) { return r.size.x * r.size.y; }

    TEST(EditorLayout, TiledPanelsShareTheWorkAreaBelowTheMenuBar)
    {
        // The second origin catches a layout that forgets to add the work area's offset.
        const ImVec2 origins[] = {{0.0f, 0.0f}, {100.0f, 50.0f}};
        const ImVec2 sizes[] = {{1920.0f, 1080.0f}, {1280.0f, 720.0f}, {800.0f, 600.0f}};
        for (const ImVec2 origin : origins)
            for (const ImVec2 size : sizes)
            {
                const float bar = 19.0f;
                const auto layout = editor::ComputeLayout(origin, size, bar);
                // The six tiled panels; window_settings is not one of them, so it may lie over
                // others.
                const editor::panel_rect tiles[] = {layout.outliner, layout.prefabs, layout.inspector,
                                                    layout.viewport, layout.asset_browser, layout.console};
                float covered = 0.0f;
                for (std::size_t i = 0; i < std::size(tiles); ++i)
                {
                    covered += Area(tiles[i]);
                    EXPECT_GE(tiles[i].position.x, origin.x);
                    EXPECT_GE(tiles[i].position.y, origin.y + bar);
                    EXPECT_LE(tiles[i].position.x + tiles[i].size.x, origin.x + size.x);
                    EXPECT_LE(tiles[i].position.y + tiles[i].size.y, origin.y + size.y);
                    // Starting at i + 1 tests each of the 15 pairs once and never a tile against
                    // itself.
                    for (std::size_t j = i + 1; j < std::size(tiles); ++j) EXPECT_FALSE(Overlap(tiles[i], tiles[j])) << i << " " << j;
                }
                // Whole-pixel rounding leaves at most a few pixel rows uncovered.
                EXPECT_GT(covered, size.x * (size.y - bar) * 0.98f);

                EXPECT_LT(layout.outliner.position.x, layout.viewport.position.x);
                EXPECT_LT(layout.outliner.position.y, layout.prefabs.position.y);
                EXPECT_GT(layout.inspector.position.x, layout.viewport.position.x);
                EXPECT_GT(layout.asset_browser.position.y, layout.viewport.position.y);
                EXPECT_EQ(layout.asset_browser.position.y, layout.console.position.y);
                EXPECT_LT(layout.asset_browser.position.x, layout.console.position.x);
            }
    }

    TEST(EditorLayout, TinyOrEmptyWorkAreaStillGivesDrawableWindows)
    {
        // With a bar of 19, a height of 2 leaves -17, and the last case has a negative width. The
        // sizes must be held at 1 or more instead of following these down.
        for (const ImVec2 size : {ImVec2(0.0f, 0.0f), ImVec2(3.0f, 2.0f), ImVec2(-10.0f, 40.0f)})
        {
            const auto layout = editor::ComputeLayout({0.0f, 0.0f}, size, 19.0f);
            for (const auto& r : {layout.outliner, layout.prefabs, layout.inspector, layout.viewport, layout.asset_browser,
                                  layout.console, layout.window_settings})
            {
                EXPECT_GE(r.size.x, 1.0f);
                EXPECT_GE(r.size.y, 1.0f);
            }
        }
    }
}
