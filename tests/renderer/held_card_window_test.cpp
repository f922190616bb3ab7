// The picture of a held card, drawn in the interface from the card's own texture, reads the
// way the card lying in the level does: what the card shows at its top the picture shows at its
// top. Each level's held cards are drawn as the game draws them and read back; the card in the
// world is judged by its model's texture coordinates. Picture: build/held_cards.png.
#include "renderer/renderer.h"

#include "assets/asset_manager.h"
#include "assets/gl_test_context.h"
#include "renderer/renderer_fixture.h"
#include "components/interface.h"
#include "components/player.h"
#include "components/rendering.h"
#include "components/spatial.h"
#include "ecs/coordinator.h"
#include "renderer/frame_gather.h"
#include "renderer/render_system.h"
#include "serialization/scene_list.h"

#include <GL/glew.h>
#include <gtest/gtest.h>
#include <stb/stb_image_write.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace
{
    using namespace corvane;

    // An RGBA picture, first row first, with its channels in 0..1.
    struct rgba_rows
    {
        int width = 0;
        int height = 0;
        // Four bytes per pixel, rows packed without padding.
        std::vector<std::uint8_t> bytes;

        // Drops alpha. x and y must lie inside the picture, because the index is used as it is: in
        // a picture 1920 wide, pixel (10, 2) starts at byte (2 * 1920 + 10) * 4 = 15400.
        glm::vec3 At(int x, int y) const
        {
            const std::size_t i = (static_cast<std::size_t>(y) * width + x) * 4;
            return glm::vec3(bytes[i], bytes[i + 1], bytes[i + 2]) / 255.0f;
        }
    };

    // Serves both for card textures and for the drawn interface image. Rows come in GL's order,
    // starting at t = 0, which for a render target is the bottom of the image.
    rgba_rows ReadTextureRows(GLuint texture)
    {
        rgba_rows rows;
        rows.width = assets_test::TextureLevelParameter(texture, 0, GL_TEXTURE_WIDTH);
        rows.height = assets_test::TextureLevelParameter(texture, 0, GL_TEXTURE_HEIGHT);
        rows.bytes = assets_test::ReadTexels(texture, 0);
        return rows;
    }

    // Undoes the sRGB encoding channel by channel, with the linear piece for dark values; 0.5
    // becomes about 0.214. Card textures need it before they can be compared with the interface
    // target, whose values are taken as linear already.
    glm::vec3 LinearFromSrgb(glm::vec3 c)
    {
        for (int i = 0; i < 3; ++i) c[i] = c[i] <= 0.04045f ? c[i] / 12.92f : std::pow((c[i] + 0.055f) / 1.055f, 2.4f);
        return c;
    }

    // Whether a model shows its texture's first rows (t = 0) at the top of its upright sides, as
    // placed by the entity's matrix: t falls as the sides rise.
    bool FirstRowsOnTop(const assets::model& model, const glm::mat4& placed)
    {
        // Adds height times (t - 0.5) over the upright vertices. A vertex at height +1 with t = 0
        // and one at -1 with t = 1 each add -0.5, so a negative sum means that the first rows are
        // on top.
        f32 rising_with_t = 0.0f;
        int upright = 0;
        for (const assets::mesh& mesh : model.meshes)
            for (const assets::vertex& v : mesh.vertices)
            {
                // The inverse transpose keeps normals perpendicular to their faces when the entity
                // is scaled unevenly.
                const glm::vec3 normal = glm::normalize(glm::mat3(glm::transpose(glm::inverse(placed))) * v.normal);
                // Faces tilted more than about 6 degrees from upright, such as those pointing up
                // or down, say nothing about which end of the picture is higher.
                if (std::abs(normal.y) > 0.1f) continue;
                ++upright;
                // Height is measured from the entity's own origin, so a card placed high in the
                // level does not shift the sum.
                const f32 height = (placed * glm::vec4(v.position, 1.0f)).y - placed[3].y;
                rising_with_t += height * (v.tex_coords.y - 0.5f);
            }
        // ASSERT needs a function that returns void, so these checks mark the test as failed and a
        // result is still returned.
        EXPECT_GT(upright, 0) << "the card has no upright side";
        EXPECT_GT(std::abs(rising_with_t), 1e-3f) << "the card's sides do not say which way up the picture stands";
        return rising_with_t < 0.0f;
    }

    // Walks the rows of pool 0 of each archetype and hands over the pool with the row, so the
    // visitor can look up whichever components it needs.
    template <typename F>
    void EachRow(coordinator::instance& world, F&& visit)
    {
        for (const auto& archetype : world.archetype_manager.Archetypes())
        {
            vm::instance& pool = archetype->Pool(0);
            for (u32 row = 0; row < pool.RowCount(); ++row) visit(pool, row);
        }
    }

    // Adds nothing of its own; it gives the suite its name and brings in the fixture's drawing and
    // assets.
    struct held_card_window : renderer_test::renderer_fixture
    {
    };

    // How far a drawn picture is from the texture laid over the same square, the texture's
    // first rows at the top or at the bottom: mean difference per channel, in linear light.
    struct likeness
    {
        // Smaller is closer, and 0 means identical. Both ways up are measured so that the caller
        // can compare them.
        f32 first_rows_on_top = 0.0f;
        f32 first_rows_at_bottom = 0.0f;
    };

    // `shown` is the interface image, bottom row first as GL reads it; the quad covers the
    // pixel box from `low` to `high`.
    likeness Compare(const rgba_rows& shown, glm::ivec2 low, glm::ivec2 high, const rgba_rows& texture)
    {
        likeness result;
        int count = 0;
        // A margin of two pixels keeps the edges, where filtering blends with what lies outside.
        for (int y = low.y + 2; y < high.y - 2; ++y)
            for (int x = low.x + 2; x < high.x - 2; ++x)
            {
                // Samples at the pixel's centre: in a box from 100 to 300, x = 200 gives 100.5 /
                // 200 = 0.5025, which is column 257 of a texture 512 wide.
                const f32 across = (x + 0.5f - low.x) / (high.x - low.x);
                // Rows of the drawn image count upwards, so the distance is taken from the box's
                // top edge. With a box from 100 to 300, y = 297 gives 2.5 / 200 = 0.0125, or row 6
                // of 512.
                const f32 down = (high.y - (y + 0.5f)) / (high.y - low.y);
                const int column = std::clamp(static_cast<int>(across * texture.width), 0, texture.width - 1);
                const int row = std::clamp(static_cast<int>(down * texture.height), 0, texture.height - 1);
                const glm::vec3 drawn = shown.At(x, y);
                const glm::vec3 top_first = LinearFromSrgb(texture.At(column, row));
                // The same place with the texture turned over: row 6 of 512 becomes row 505.
                const glm::vec3 bottom_first = LinearFromSrgb(texture.At(column, texture.height - 1 - row));
                const glm::vec3 a = glm::abs(drawn - top_first), b = glm::abs(drawn - bottom_first);
                result.first_rows_on_top += (a.r + a.g + a.b) / 3.0f;
                result.first_rows_at_bottom += (b.r + b.g + b.b) / 3.0f;
                ++count;
            }
        EXPECT_GT(count, 1000) << "the picture covers too few pixels to judge";
        // The check above does not stop the function, so an empty box still gets here and must not
        // divide by zero.
        result.first_rows_on_top /= static_cast<f32>(std::max(count, 1));
        result.first_rows_at_bottom /= static_cast<f32>(std::max(count, 1));
        return result;
    }

    // PNG stores the top row first, so the rows are turned over: of 1080 rows, row 0 moves to row
    // 1079. The file is only for looking at; no check reads it.
    void SaveBottomRowFirst(const rgba_rows& shown, const std::string& file)
    {
        std::vector<std::uint8_t> flipped(shown.bytes.size());
        const std::size_t row = static_cast<std::size_t>(shown.width) * 4;
        for (int y = 0; y < shown.height; ++y)
            std::copy_n(shown.bytes.begin() + static_cast<std::ptrdiff_t>(y * row), row,
                        flipped.begin() + static_cast<std::ptrdiff_t>((shown.height - 1 - y) * row));
        stbi_write_png(("../" + file).c_str(), shown.width, shown.height, 4, flipped.data(), shown.width * 4);
    }

    TEST_F(held_card_window, EveryHeldCardsPictureStandsAsTheCardInTheLevel)
    {
        constexpr int width = 1920, height = 1080;
        drawing->SetUpFramebuffers(width, height);
        const std::vector<scene::instance> scenes = scene::ReadSceneList("../../resources/stateloading/StateList.json");
        ASSERT_FALSE(scenes.empty());

        // Counts the comparisons per texture across all levels, so that the end of the test can
        // tell a card that passed from one that was never met.
        std::map<std::string, int> judged;
        for (const scene::instance& level : scenes)
        {
            // A new world for each level keeps the entities of one scene out of the next.
            auto world = std::make_unique<coordinator::instance>();
            world->component_manager.RegisterComponents();
            world->archetype_manager.ThreadFreeList();
            world->scene_manager.ChangeScene(level.name);

            // Where each card texture lies in the level: the model that wears it, as placed.
            std::map<std::string, std::pair<std::string, glm::mat4>> cards_lying;
            // Only whether it is empty matters later: a level without a held card is skipped
            // before anything is drawn.
            std::vector<mesh*> held;
            EachRow(*world, [&](vm::instance& pool, u32 row) {
                mesh* look = pool.FindComponent<mesh>(row);
                if (!look) return;
                if (pool.FindComponent<card>(row) && look->Model == "Quad")
                {
                    // Inactive quads are not gathered for drawing, so each held card is switched
                    // on to be judged, whatever state the level starts it in.
                    look->Active = true;
                    held.push_back(look);
                }
                else if (pool.FindComponent<ability_collectible>(row) && assets->models.contains(look->Model))
                {
                    const assets::model& model = assets->models.at(look->Model);
                    if (model.meshes.empty() || !assets->materials.contains(model.meshes.front().material_name)) return;
                    const glm::mat4 placed = render::ModelMatrix(pool.GetComponent<transform>(row).Position, pool.GetComponent<rotation>(row).Rotation,
                                                                 pool.GetComponent<scale>(row).Scale);
                    // Keyed by the diffuse texture of the model's first mesh, the name by which
                    // the held quad is looked up below. If several cards wear the same texture,
                    // the last one visited is kept.
                    cards_lying[assets->materials.at(model.meshes.front().material_name).diffuse] = {look->Model, placed};
                }
            });
            if (held.empty()) continue;
            SCOPED_TRACE(level.name);

            render_system gathering(*world);
            gathering.queries = render::BuildGatherQueries(world->component_manager);
            // While paused, Gather takes the editor camera for the world, so the frame does not
            // depend on the level's own cameras.
            world->paused = true;
            render::frame_lists frame;
            gathering.Gather(frame);
            // The same matrices draw the interface and later project the quad's corners; with
            // different ones the pixel box would miss the picture.
            const render::camera_matrices ui_camera{gathering.ui_camera.view, gathering.ui_camera.projection};
            drawing->DrawFrame(frame, ui_camera, gathering.gamma);
            const rgba_rows shown = ReadTextureRows(drawing->ui_target.textures[0]);
            SaveBottomRowFirst(shown, "held_cards_" + level.name + ".png");

            for (const auto& [depth, quads] : frame.quads)
                for (const render::ui_quad& quad : quads)
                {
                    // Other interface quads share these layers; only textures named as cards have
                    // a counterpart in the level.
                    if (!quad.texture.starts_with("Card_")) continue;
                    SCOPED_TRACE(quad.texture);
                    // Both lookups below use at(), which throws on an absent key, so the test ends
                    // here with a readable message instead.
                    ASSERT_TRUE(assets->textures.contains(quad.texture));
                    ASSERT_TRUE(cards_lying.contains(quad.texture)) << "no card in the level wears the held card's picture";
                    const auto& [model_name, placed] = cards_lying.at(quad.texture);
                    const bool world_top_is_first_row = FirstRowsOnTop(assets->models.at(model_name), placed);

                    // Starting from the opposite extremes lets the first corner replace both
                    // bounds. Taking minimum and maximum also copes with a matrix that mirrors the
                    // quad.
                    glm::ivec2 low{width, height}, high{0, 0};
                    // The quad is a unit square around its origin, so two opposite corners fix its
                    // box as long as its sides stay parallel to the screen's.
                    for (const glm::vec2 corner : {glm::vec2(-0.5f, -0.5f), glm::vec2(0.5f, 0.5f)})
                    {
                        const glm::vec4 clip = ui_camera.projection * ui_camera.view * quad.model * glm::vec4(corner, 0.0f, 1.0f);
                        // Maps -1..1 to pixels: 0.5 becomes 0.75 * 1920 = 1440. Y grows upwards,
                        // which matches the row order of the image read back.
                        const glm::ivec2 pixel(std::lround((clip.x / clip.w * 0.5f + 0.5f) * width), std::lround((clip.y / clip.w * 0.5f + 0.5f) * height));
                        low = glm::min(low, pixel);
                        high = glm::max(high, pixel);
                    }
                    const likeness alike = Compare(shown, low, high, ReadTextureRows(assets->textures.at(quad.texture)));
                    // If the card in the level shows the texture's last rows on top, the held
                    // picture must do so as well, so the expected likeness changes sides.
                    const f32 as_in_level = world_top_is_first_row ? alike.first_rows_on_top : alike.first_rows_at_bottom;
                    const f32 upside_down = world_top_is_first_row ? alike.first_rows_at_bottom : alike.first_rows_on_top;
                    EXPECT_LT(as_in_level, 0.03f) << "the held picture is not its card's texture as the card shows it";
                    // Demands a clear margin: with a difference of 0.01 the right way up, the
                    // other way must exceed 0.02. A picture that looks much the same both ways
                    // cannot pass.
                    EXPECT_LT(2.0f * as_in_level, upside_down) << "the held picture stands upside down against its card";
                    ++judged[quad.texture];
                }
        }
        // Without this, a card that no level holds would pass simply by never being compared.
        for (const char* card_texture : {"Card_Freeze", "Card_Grow", "Card_Shrink"})
            EXPECT_TRUE(judged.contains(card_texture)) << card_texture << " is held in no level";
    }
}
