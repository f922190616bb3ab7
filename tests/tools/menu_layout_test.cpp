// The menus as a player sees them: every label on its button reads at 1280 x 720, a window
// hides the words of the picture behind it, and the main menu's words stand clear of its
// buttons. Pictures are painted by the texture builder, places come from the scene builder.
#include "flow_scenes.h"
#include "menu_textures.h"
#include "menus.h"
#include "systems/menu_world.h"
#include "texture_catalogue.h"
#include "world_builder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace
{
    using namespace corvane;
    using menu_test::menu_world;
    using authoring::rgba_image;

    // The smallest picture of a label on screen at 1280 x 720 that still reads: its longer
    // side, and its shorter (a minus sign is flat).
    constexpr f32 readable_length = 14.0f;
    constexpr f32 readable_thickness = 4.0f;
    constexpr f32 small_screen = 720.0f / 1080.0f;

    struct shown_quad
    {
        std::string label;
        i32 layer = 0;
        u64 script = 0;
        Vector3f position;
        Vector3f size;
        std::string texture;
    };

    // Every named picture of the interface a scene shows, buttons or not, and its lines of
    // words (with no texture).
    std::vector<shown_quad> PicturesOf(const std::function<void(authoring::world_builder&)>& recipe)
    {
        menu_world m;
        authoring::world_builder build(*m.world);
        recipe(build);
        std::vector<shown_quad> quads;
        for (const auto& archetype : m.world->archetype_manager.Archetypes())
        {
            auto& pool = archetype->Pool(0);
            for (u32 row = 0; row < pool.RowCount(); ++row)
            {
                const mesh* look = pool.FindComponent<mesh>(row);
                const name* label = pool.FindComponent<name>(row);
                const bool words = pool.FindComponent<text>(row) != nullptr;
                if (!label || !(words || (look && look->Model == "Quad"))) continue;
                quads.push_back({label->Name, 0, 0, pool.GetComponent<transform>(row).Position, pool.GetComponent<scale>(row).Scale, words ? std::string() : look->Texture});
            }
        }
        return quads;
    }

    std::vector<shown_quad> ButtonsOf(void (*recipe)(authoring::world_builder&))
    {
        menu_world m;
        authoring::world_builder build(*m.world);
        recipe(build);
        std::vector<shown_quad> quads;
        for (const auto& archetype : m.world->archetype_manager.Archetypes())
        {
            auto& pool = archetype->Pool(0);
            if (pool.FindColumn(button::typedef_v.guid) < 0) continue;
            for (u32 row = 0; row < pool.RowCount(); ++row)
            {
                const button& b = pool.GetComponent<button>(row);
                quads.push_back({pool.GetComponent<name>(row).Name, static_cast<i32>(b.LayerGrouping), b.ScriptGuid, pool.GetComponent<transform>(row).Position,
                                 pool.GetComponent<scale>(row).Scale, pool.GetComponent<mesh>(row).Texture});
            }
        }
        return quads;
    }

    struct menu_case
    {
        const char* scene;
        void (*build)(authoring::world_builder&);
    };

    const menu_case menus[] = {
        {"MainMenu", authoring::BuildMainMenu},
        {"pause menu", authoring::AddPauseMenu},
        {"LevelSelect", authoring::BuildLevelSelect},
        {"Credits", authoring::BuildCredits},
    };

    // The box, in picture pixels, of the pixels a test picks.
    struct pixel_box
    {
        u32 left = ~0u, top = ~0u, right = 0, bottom = 0;
        bool Empty() const { return right < left; }
    };

    template <typename Pick>
    pixel_box BoxOf(const rgba_image& image, Pick pick)
    {
        pixel_box box;
        for (u32 y = 0; y < image.height; ++y)
            for (u32 x = 0; x < image.width; ++x)
                if (pick(image.At(x, y)))
                {
                    box.left = std::min(box.left, x);
                    box.right = std::max(box.right, x);
                    box.top = std::min(box.top, y);
                    box.bottom = std::max(box.bottom, y);
                }
        return box;
    }

    rgba_image Painted(const std::string& texture)
    {
        const authoring::texture_recipe* recipe = authoring::FindTexture(texture);
        EXPECT_NE(recipe, nullptr) << texture;
        return recipe ? recipe->paint(recipe->width, recipe->height) : rgba_image{};
    }

    // A button at rest shows its label in cream on orange.
    bool Cream(const u8* p) { return p[0] > 235 && p[1] > 235 && p[2] > 215 && p[3] > 200; }

    TEST(MenuLayout, EveryButtonLabelReadsAtTheSmallScreen)
    {
        for (const menu_case& menu : menus)
            for (const shown_quad& quad : ButtonsOf(menu.build))
            {
                if (quad.script == 0 || quad.layer == 0) continue; // pictures, and the unseen mode button
                SCOPED_TRACE(std::string(menu.scene) + ": " + quad.label + " (" + quad.texture + ")");
                const rgba_image image = Painted(quad.texture);
                ASSERT_GT(image.width, 0u);
                // A picture squeezed onto a quad of another shape squeezes its label with it.
                const f32 picture_aspect = static_cast<f32>(image.width) / static_cast<f32>(image.height);
                EXPECT_NEAR(picture_aspect / (quad.size.x / quad.size.y), 1.0f, 0.1f);

                const pixel_box label = BoxOf(image, Cream);
                ASSERT_FALSE(label.Empty()) << "a label in cream";
                const f32 width = (label.right - label.left + 1) * quad.size.x / image.width * small_screen;
                const f32 height = (label.bottom - label.top + 1) * quad.size.y / image.height * small_screen;
                EXPECT_GE(std::max(width, height), readable_length) << width << " x " << height << " pixels";
                EXPECT_GE(std::min(width, height), readable_thickness) << width << " x " << height << " pixels";
                if (!quad.texture.starts_with("Button_")) continue; // an icon, not a pill
                // Inside the pill, clear of its rounded ends.
                EXPECT_GT(label.left, image.height / 3) << "the label runs into the pill's end";
                EXPECT_LT(label.right, image.width - image.height / 3) << "the label runs into the pill's end";
            }
    }

    // A window (a panel on a layer of its own) is opened over a picture with words on it: a
    // full-frame plain backdrop on the window's layer, between the two, hides those words.
    TEST(MenuLayout, EveryWindowHidesTheWordsBehindIt)
    {
        for (const menu_case& menu : {menus[0], menus[1]})
        {
            SCOPED_TRACE(menu.scene);
            const std::vector<shown_quad> quads = ButtonsOf(menu.build);
            std::map<i32, const shown_quad*> windows;
            for (const shown_quad& quad : quads)
                if (quad.texture.starts_with("Panel_")) windows[quad.layer] = &quad;
            ASSERT_GE(windows.size(), menu.scene == std::string("MainMenu") ? 3u : 6u);
            for (const auto& [layer, window] : windows)
            {
                const auto backdrop = std::find_if(quads.begin(), quads.end(), [&](const shown_quad& q) {
                    return q.layer == layer && q.texture == authoring::window_backdrop && q.size.x >= 1920.0f && q.size.y >= 1080.0f && q.position.x == 0.0f &&
                           q.position.y == 0.0f;
                });
                ASSERT_NE(backdrop, quads.end()) << window->texture << " on layer " << layer << " has no backdrop";
                EXPECT_LT(backdrop->position.z, window->position.z) << window->texture;
                EXPECT_GT(backdrop->position.z, 0.0f) << "over the scene's own backdrop";
            }
        }
        // The plain backdrop shows no words: nothing cream on it.
        EXPECT_TRUE(BoxOf(Painted(std::string(authoring::window_backdrop)), Cream).Empty());
    }

    // The main menu's title and the line under it end above the top button.
    TEST(MenuLayout, TheMainMenusWordsStandAboveItsButtons)
    {
        const rgba_image image = Painted("MainMenuBackdrop");
        ASSERT_GT(image.height, 0u);
        // Stored bottom row first: the highest stored row of the words is their bottom on screen.
        const pixel_box words = BoxOf(image, Cream);
        ASSERT_FALSE(words.Empty());
        const f32 words_bottom = 540.0f - (image.height - 1 - words.top) * 1080.0f / image.height; // interface y, up from the centre

        f32 buttons_top = -540.0f;
        for (const shown_quad& quad : ButtonsOf(authoring::BuildMainMenu))
            if (quad.layer == 1 && quad.script != 0) buttons_top = std::max(buttons_top, quad.position.y + quad.size.y * 0.5f);
        EXPECT_GT(words_bottom, buttons_top + 10.0f) << "the line under the title meets the top button";
    }

    // A cut-scene's continue button comes up under the story's band, or inside it, where it
    // covers neither the band's gold rim nor the story's words.
    TEST(MenuLayout, TheContinueButtonStandsClearOfTheStorysBandAndWords)
    {
        // How far below its place the button waits: CutsceneDirector.ContinueDrop.
        constexpr f32 continue_drop = 2000.0f;
        constexpr f32 line_height = 56.0f;
        for (const std::string& scene : authoring::CutsceneNames())
        {
            SCOPED_TRACE(scene);
            const std::vector<shown_quad> quads = PicturesOf([&](authoring::world_builder& build) { authoring::BuildCutscene(build, scene); });
            const auto band = std::find_if(quads.begin(), quads.end(), [](const shown_quad& q) { return q.label == "Story Band"; });
            const auto next = std::find_if(quads.begin(), quads.end(), [](const shown_quad& q) { return q.label == "Continue"; });
            ASSERT_NE(band, quads.end());
            ASSERT_NE(next, quads.end());

            const f32 left = next->position.x - next->size.x / 2, right = next->position.x + next->size.x / 2;
            const f32 top = next->position.y + continue_drop + next->size.y / 2, bottom = top - next->size.y;
            EXPECT_GE(left, -960.0f);
            EXPECT_LE(right, 960.0f);
            EXPECT_GE(bottom, -540.0f) << "off the bottom of the screen";

            const f32 band_left = band->position.x - band->size.x / 2, band_bottom = band->position.y - band->size.y / 2;
            const bool inside = left >= band_left && right <= band_left + band->size.x && bottom >= band_bottom && top <= band_bottom + band->size.y;
            EXPECT_TRUE(inside || top <= band_bottom) << "the button hangs over the band's edge";

            // No texel of the band's rim lies under the button. Stored bottom row first: row r
            // of h shows (r + 0.5) / h of the way up the band.
            const rgba_image image = Painted(band->texture);
            ASSERT_GT(image.width, 0u);
            u32 rim_under_button = 0;
            for (u32 r = 0; r < image.height; ++r)
                for (u32 c = 0; c < image.width; ++c)
                {
                    const f32 x = band_left + (c + 0.5f) * band->size.x / image.width;
                    const f32 y = band_bottom + (r + 0.5f) * band->size.y / image.height;
                    const u8* p = image.At(c, r);
                    const bool gold = p[3] > 40 && p[0] > 160 && p[1] > 120 && p[2] < 120;
                    if (gold && x >= left && x <= right && y >= bottom && y <= top) ++rim_under_button;
                }
            EXPECT_EQ(rim_under_button, 0u) << "the button covers the band's rim";

            // Each line of words hangs a line's height down from its place.
            int lines = 0;
            for (const shown_quad& q : quads)
                if (q.label == "Story")
                {
                    ++lines;
                    EXPECT_LE(top, q.position.y - line_height) << "the button covers the line at " << q.position.y;
                }
            EXPECT_GE(lines, 2);
        }
    }
}
