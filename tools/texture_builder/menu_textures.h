#pragma once
#include "texture_catalogue.h"

#include <glm/vec2.hpp>

#include <string_view>
#include <vector>

namespace corvane::authoring
{
    // The pictures of the splash screen and the menus: backdrops, panels with their captions,
    // labelled buttons (a rest and a "_Hover" picture each), the settings bar segments and
    // the how-to-play pages. Captions are drawn into the pictures, so a hidden menu layer
    // hides its words with it.
    std::vector<texture_recipe> MenuTextures();

    // The names of the labelled button pictures: "Button_" and the label without blanks
    // ("Level Select" is "Button_LevelSelect"); the hovered picture adds "_Hover".
    std::string MenuButtonTexture(std::string_view label, bool hovered = false);

    // Draws one line of text centred on a point, in the title font; nothing (logged once)
    // when the font is not installed.
    void DrawCaption(rgba_image& image, std::string_view text, glm::vec2 centre, f32 pixel_height, glm::vec4 colour);
}
