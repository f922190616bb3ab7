/*
 * Describes pictures as recipes, each pairing a name, size and transparency with a painter
 * function, and paints nothing while the list is built. A fixed set comes first, then a small
 * level table drives the loading pictures and level buttons, so these share one source of titles
 * and numbers. The painters run later, when called with a width and height.
 */
#include "flow_textures.h"

#include "menu_textures.h"
#include "paint.h"

#include <glm/vec2.hpp>


namespace corvane::authoring
{
    namespace
    {
        using namespace paint;
        using glm::vec2;

        // A night-blue band with rounded ends under the white story text, so the words read
        // over any part of the set.
        rgba_image StoryBand(u32 w, u32 h)
        {
            return Fill(w, h, [&](vec2 p) {
                const vec2 centre = vec2(w, h) * 0.5f;
                // Negative inside the band, in pixels; the 3 pixel inset leaves room for the soft
                // edge within the picture.
                const f32 band = RoundedRectDistance(p, centre, centre - vec2(3.0f), h * 0.3f);
                glm::vec4 colour = Mix(Rgb(0x1B2452), Rgb(0x0E1230), p.y / h);
                // Gold covers all that lies less than 4% of the height inside the edge, about 10
                // pixels at 256 high, and everything beyond it too, so the alpha must cut the
                // outside away.
                colour = Mix(colour, Rgb(0xFFC933), 1.0f - Inside(band + h * 0.04f)); // a thin gold rim
                colour.a = Inside(band);
                return colour;
            });
        }

        // One row yields a loading picture and two buttons, plain and hovered.
        struct level_picture
        {
            const char* scene;
            const char* title;
            const char* number;
        };

        constexpr level_picture levels[] = {
            {"LevelOne", "The Playroom Floor", "1"},
            {"LevelTwo", "The Train Set", "2"},
            {"LevelThree", "The Block Tower", "3"},
        };
    }

    std::string LoadingPicture(const std::string& level) { return "Loading_" + level; }

    std::vector<texture_recipe> FlowTextures()
    {
        std::vector<texture_recipe> recipes = {
            MenuPicture("LevelSelectBackdrop", 1024, 576, false, TitledBackdrop("Level Select", 0.15f, "Which room do the toys cross?", 0.26f)),
            MenuPicture("CreditsBackdrop", 1024, 576, false, TitledBackdrop("Credits", 0.13f, "Thank you for playing", 0.24f)),
            MenuPicture("Panel_Credits", 1024, 640, true,
                        CaptionedPanel("Corvane", {"Engine, game and tools: the Corvane team", "Models, pictures and scenes: our own tools",
                                                   "Effects: sox    Voices: espeak-ng", "Fonts: Comfortaa and Liberation Sans"},
                                       0.36f, 0.82f)),
            MenuPicture("StoryBand", 1024, 256, true, StoryBand),
        };
        for (const level_picture& level : levels)
        {
            // The std::string comes first because two C strings cannot be joined with +.
            const std::string subtitle = std::string("Level ") + level.number + "  -  loading ...";
            recipes.push_back(MenuPicture(LoadingPicture(level.scene), 1024, 576, false, TitledBackdrop(level.title, 0.42f, subtitle, 0.62f, 0.11f)));
        }

        for (const bool hovered : {false, true})
        {
            recipes.push_back(MenuPicture(MenuButtonTexture("Continue", hovered), 512, 128, true, ButtonPicture("Continue", hovered)));
            // The level buttons name their rooms, so they are twice as wide.
            for (const level_picture& level : levels)
            {
                const std::string label = std::string("Level ") + level.number;
                // The short label names the texture ("Level 1" gives "Button_Level1"), while the
                // longer caption with the title is only drawn.
                recipes.push_back(MenuPicture(MenuButtonTexture(label, hovered), 1024, 128, true,
                                              ButtonPicture(label + ": " + level.title, hovered)));
            }
        }
        return recipes;
    }
}
