/*
 * Checks how per-tile marks turn into pixel boxes. A helper builds the mark array for a frame, and
 * the tests compare the boxes made from it with ones worked out by hand, covering growth,
 * clamping, merging of runs and the fallback to a single box.
 */
#include "renderer/tile_marks.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
    using namespace corvane::render;

    // Marks for a frame of width x height with the given tiles (column, row) marked.
    std::vector<i32> Marks(u32 width, u32 height, std::initializer_list<std::pair<u32, u32>> tiles)
    {
        std::vector<i32> marks(static_cast<std::size_t>(TileColumns(width)) * TileRows(height), 0);
        // Marks are stored row by row: in a 320-wide frame of 20 columns, tile (5, 4) is entry 4 *
        // 20 + 5 = 85.
        for (const auto& [column, row] : tiles) marks[static_cast<std::size_t>(row) * TileColumns(width) + column] = 1;
        return marks;
    }

    TEST(tile_marks, TilesCoverTheFrameEvenWhereItIsNotAWholeTile)
    {
        // Tiles are 16 pixels wide and high, and a partial tile counts as one: 1921 / 16 is just
        // over 120, so 121.
        EXPECT_EQ(TileColumns(1280), 80u);
        EXPECT_EQ(TileRows(720), 45u);
        EXPECT_EQ(TileColumns(1921), 121u);
        EXPECT_EQ(TileRows(1), 1u);
        EXPECT_EQ(TileColumns(0), 0u);
    }

    // Grown by 20 pixels, as the bloom blur's ten draws reach, unless the example says 0.
    TEST(tile_marks, MarkedTilesBecomeBoxesGrownInsideTheFrame)
    {
        struct example
        {
            const char* what;
            u32 width, height;
            std::vector<i32> marks;
            std::vector<pixel_box> boxes;
        };
        // Box corners are inclusive. Tile (5, 4) spans x 80 to 95 and y 64 to 79, and 20 pixels
        // more on each side give {60, 44, 115, 99}. Runs join across rows only when they cover the
        // same columns.
        const example examples[] = {
            {"nothing bright", 320, 180, Marks(320, 180, {}), {}},
            {"one tile inside", 320, 180, Marks(320, 180, {{5, 4}}), {{60, 44, 115, 99}}},
            {"a corner tile, clamped", 320, 180, Marks(320, 180, {{0, 0}}), {{0, 0, 35, 35}}},
            {"the last, partial row", 320, 180, Marks(320, 180, {{19, 11}}), {{284, 156, 319, 179}}},
            {"a run along a row is one box", 320, 180, Marks(320, 180, {{2, 3}, {3, 3}, {4, 3}}), {{12, 28, 99, 83}}},
            {"the same run in the next rows joins it", 320, 180, Marks(320, 180, {{2, 3}, {3, 3}, {2, 4}, {3, 4}, {2, 5}, {3, 5}}),
             {{12, 28, 83, 115}}},
            {"runs of other columns stay apart", 320, 180, Marks(320, 180, {{2, 3}, {3, 3}, {2, 4}}), {{12, 28, 83, 83}, {12, 44, 67, 99}}},
            {"two runs in one row", 320, 180, Marks(320, 180, {{1, 1}, {10, 1}}), {{0, 0, 51, 51}, {140, 0, 195, 51}}},
            {"marks of a frame of another size: everything", 320, 180, Marks(640, 360, {}), {{0, 0, 319, 179}}},
            {"an empty frame", 0, 0, {}, {}},
        };
        for (const example& each : examples) EXPECT_EQ(MarkedTileBoxes(each.marks, each.width, each.height, 20), each.boxes) << each.what;

        EXPECT_EQ(MarkedTileBoxes(Marks(320, 180, {{5, 4}, {5, 5}}), 320, 180, 0), (std::vector<pixel_box>{{80, 64, 95, 95}})) << "not grown";
        EXPECT_EQ(MarkedTileBoxes(Marks(320, 180, {{19, 11}}), 320, 180, 0), (std::vector<pixel_box>{{304, 176, 319, 179}}))
            << "the last tile, cut at the frame's edge";
    }

    TEST(tile_marks, ScatteredMarksBecomeTheOneBoxAroundThem)
    {
        std::vector<i32> marks = Marks(1280, 720, {});
        // Every other tile of every other row: far more runs than boxes worth drawing one by one.
        for (u32 row = 0; row < TileRows(720); row += 2)
            for (u32 column = 1; column < 60; column += 2) marks[row * TileColumns(1280) + column] = 1;
        // The marks make 23 rows of 30 single-tile runs, 690 in all. The last marked column, 59,
        // ends at pixel 959, so the grown box ends at 979.
        const std::vector<pixel_box> boxes = MarkedTileBoxes(marks, 1280, 720, 20);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0], (pixel_box{0, 0, 16 * 60 - 1 + 20, 719}));
    }
}
