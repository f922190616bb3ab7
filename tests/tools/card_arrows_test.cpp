// Grow shows arrows pointing up and Shrink arrows pointing down, as the player sees them: on
// the card lying in the level and on the block the card has changed. The arrow is found in
// the model's picture, and the model's sides say which way up the picture stands.
#include "model_catalogue.h"
#include "texture_catalogue.h"

#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>
#include <ostream>
#include <string>
#include <vector>

namespace
{
    using namespace corvane::authoring;

    struct arrow_case
    {
        const char* model;
        bool up;
        // The part of the picture that holds one whole arrow, as fractions of its size.
        f32 left, top, right, bottom;
    };

    void PrintTo(const arrow_case& arrow, std::ostream* out) { *out << arrow.model << (arrow.up ? " (up)" : " (down)"); }

    // A card has one arrow in its middle; a changed block's picture has four rows of four.
    const arrow_case arrow_cases[] = {
        {"GrowCard", true, 0.15f, 0.25f, 0.85f, 0.75f},
        {"ShrinkCard", false, 0.15f, 0.25f, 0.85f, 0.75f},
        {"InteractableBlock2x2_Grow", true, 0.25f, 0.25f, 0.5f, 0.5f},
        {"InteractableBlock2x2_Shrink", false, 0.25f, 0.25f, 0.5f, 0.5f},
        {"InteractableBlock3x3_Grow", true, 0.25f, 0.25f, 0.5f, 0.5f},
        {"Interactable3x3_Shrink", false, 0.25f, 0.25f, 0.5f, 0.5f},
    };

    // Arrows are painted white or whitened over a plastic colour, whose darkest channel stays
    // well below this.
    bool Whitened(const u8* p) { return std::min({p[0], p[1], p[2]}) > 150; }

    // Whether the arrow's head, its wide end, lies toward the picture's first rows: the rows
    // on the far side of the widest row from the shaft hold more of the arrow.
    bool HeadTowardFirstRows(const rgba_image& image, const arrow_case& arrow)
    {
        const u32 x0 = static_cast<u32>(arrow.left * image.width), x1 = static_cast<u32>(arrow.right * image.width);
        const u32 y0 = static_cast<u32>(arrow.top * image.height), y1 = static_cast<u32>(arrow.bottom * image.height);
        std::vector<u32> widths;
        for (u32 y = y0; y < y1; ++y)
        {
            u32 width = 0;
            for (u32 x = x0; x < x1; ++x) width += Whitened(image.At(x, y)) ? 1 : 0;
            widths.push_back(width);
        }
        const auto widest = std::max_element(widths.begin(), widths.end());
        EXPECT_GT(*widest, 0u) << "no arrow in the picture's part";
        u32 before = 0, after = 0;
        for (auto row = widths.begin(); row != widths.end(); ++row)
        {
            if (row < widest) before += *row;
            else if (row > widest) after += *row;
        }
        EXPECT_NE(before, after) << "an arrow without a head";
        return before > after;
    }

    // Whether the picture's first rows show at the top of the model's upright sides: the
    // texture coordinate v (row over height) falls as a side's points rise.
    bool FirstRowsOnTop(const nui_mesh& mesh)
    {
        int falling = 0, rising = 0;
        for (const nui_vertex& a : mesh.vertices)
        {
            if (std::abs(a.normal.y) > 0.1f) continue;
            for (const nui_vertex& b : mesh.vertices)
            {
                // Two points of the same flat side, one above the other.
                if (glm::dot(a.normal, b.normal) < 0.999f || b.position.y <= a.position.y + 0.01f) continue;
                if (glm::length(glm::vec3(b.position.x - a.position.x, 0.0f, b.position.z - a.position.z)) > 1e-4f) continue;
                (b.uv.y < a.uv.y ? falling : rising) += 1;
            }
        }
        EXPECT_GT(falling + rising, 0) << "the model has no upright side";
        EXPECT_TRUE(falling == 0 || rising == 0) << "sides disagree on which way up the picture stands";
        return falling > rising;
    }

    class card_arrows : public ::testing::TestWithParam<arrow_case>
    {
    };

    TEST_P(card_arrows, PointTheWayTheCardChangesABlock)
    {
        const arrow_case& arrow = GetParam();
        const model_recipe* recipe = FindModel(arrow.model);
        ASSERT_NE(recipe, nullptr);
        const nui_model model = recipe->build();
        ASSERT_FALSE(model.meshes.empty());
        const nui_mesh& mesh = model.meshes.front();
        const texture_recipe* texture = FindTexture(mesh.material.diffuse_key);
        ASSERT_NE(texture, nullptr) << mesh.material.diffuse_key;
        const rgba_image image = texture->paint(texture->width, texture->height);

        const bool points_up = HeadTowardFirstRows(image, arrow) == FirstRowsOnTop(mesh);
        EXPECT_EQ(points_up, arrow.up) << mesh.material.diffuse_key << "'s arrow points " << (points_up ? "up" : "down");
    }

    INSTANTIATE_TEST_SUITE_P(GrowAndShrink, card_arrows, ::testing::ValuesIn(arrow_cases), [](const auto& info) { return std::string(info.param.model); });
}
