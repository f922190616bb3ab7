/*
 * Turns a frame's marked tiles into a short list of pixel boxes. Rows are scanned in order and
 * each run of marked tiles is grown into pixels; a run with the same columns as a box that reached
 * the row before extends that box instead of adding one. A list that ends up too long is replaced
 * by the box around it.
 */
#include "renderer/tile_marks.h"

#include <algorithm>

namespace corvane::render
{
    namespace
    {
        // Columns 2 to 3 with grow 4 give x from 28 to 67. The sums are in i64, so column 0 minus
        // grow goes negative and clamps to 0 instead of wrapping.
        pixel_box GrownRun(u32 first_column, u32 last_column, u32 row, u32 width, u32 height, i64 grow)
        {
            const auto clamp = [](i64 value, u32 size) { return static_cast<i32>(std::clamp<i64>(value, 0, static_cast<i64>(size) - 1)); };
            const i64 tile = marked_tile_size;
            return {clamp(first_column * tile - grow, width), clamp(row * tile - grow, height), clamp((last_column + 1) * tile - 1 + grow, width),
                    clamp((row + 1) * tile - 1 + grow, height)};
        }

        // Needs at least one box, as front() seeds the result.
        pixel_box Around(const std::vector<pixel_box>& boxes)
        {
            pixel_box all = boxes.front();
            for (const pixel_box& box : boxes)
                all = {std::min(all.x0, box.x0), std::min(all.y0, box.y0), std::max(all.x1, box.x1), std::max(all.y1, box.y1)};
            return all;
        }
    }

    // Both counts round up: 1080 pixels make 68 tiles, the last one half outside the frame.
    u32 TileColumns(u32 width) { return (width + marked_tile_size - 1) / marked_tile_size; }
    u32 TileRows(u32 height) { return (height + marked_tile_size - 1) / marked_tile_size; }

    std::vector<pixel_box> MarkedTileBoxes(std::span<const i32> marked, u32 width, u32 height, i32 grow)
    {
        if (width == 0 || height == 0) return {};
        const u32 columns = TileColumns(width), rows = TileRows(height);
        if (marked.size() != static_cast<std::size_t>(columns) * rows) return {{0, 0, static_cast<i32>(width) - 1, static_cast<i32>(height) - 1}};

        std::vector<pixel_box> boxes;
        // The boxes that the previous row's runs made, to be carried on by a run of the same columns.
        std::vector<std::size_t> open, still_open;
        for (u32 row = 0; row < rows; ++row)
        {
            still_open.clear();
            for (u32 column = 0; column < columns; ++column)
            {
                if (!marked[static_cast<std::size_t>(row) * columns + column]) continue;
                u32 last = column;
                while (last + 1 < columns && marked[static_cast<std::size_t>(row) * columns + last + 1]) ++last;
                const pixel_box grown = GrownRun(column, last, row, width, height, grow);
                const auto same_columns =
                    std::find_if(open.begin(), open.end(), [&](std::size_t index) { return boxes[index].x0 == grown.x0 && boxes[index].x1 == grown.x1; });
                if (same_columns != open.end())
                {
                    // Only the far edge moves; y0 stays with the row that opened the box.
                    boxes[*same_columns].y1 = grown.y1;
                    still_open.push_back(*same_columns);
                }
                else
                {
                    boxes.push_back(grown);
                    still_open.push_back(boxes.size() - 1);
                }
                column = last;
            }
            // A row without marks leaves this list empty, so a box is not carried across a gap.
            open.swap(still_open);
        }
        if (boxes.size() > most_tile_boxes) return {Around(boxes)};
        return boxes;
    }
}
