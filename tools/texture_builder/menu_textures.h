#pragma once
#include "texture_catalogue.h"

#include <glm/vec2.hpp>

#include <functional>
#include <string>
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

    // The plain night backdrop that every menu window brings along, hiding the words of the
    // picture behind it.
    inline constexpr std::string_view window_backdrop = "WindowBackdrop";

    // Draws one line of text centred on a point, in the title font; nothing (logged once)
    // when the font is not installed.
    void DrawCaption(rgba_image& image, std::string_view text, glm::vec2 centre, f32 pixel_height, glm::vec4 colour);
    // How wide DrawCaption draws a line (0 without the font).
    f32 CaptionWidth(std::string_view text, f32 pixel_height);

    // The painters of the menu pictures, for other scenes that show pictures of the same look:
    // the night backdrop with a title and a line under it (places and the title's height as
    // fractions of the picture's height), a cream panel with a heading and lines, and a
    // labelled pill button.
    std::function<rgba_image(u32, u32)> TitledBackdrop(std::string title, f32 title_at, std::string subtitle, f32 subtitle_at, f32 title_height = 0.16f);
    std::function<rgba_image(u32, u32)> CaptionedPanel(std::string heading, std::vector<std::string> lines, f32 first_line, f32 last_line = 0.9f);
    std::function<rgba_image(u32, u32)> ButtonPicture(std::string label, bool hovered);
    // An interface picture in the menu folder, stored as the interface quad samples it;
    // transparent pictures keep their alpha (BC3).
    texture_recipe MenuPicture(std::string name, u32 width, u32 height, bool transparent, std::function<rgba_image(u32, u32)> painter);
    // An opaque and a transparent interface picture in another folder, stored the same way.
    texture_recipe InterfacePicture(std::string name, std::string folder, u32 width, u32 height, std::function<rgba_image(u32, u32)> painter);
    texture_recipe InterfaceCutout(std::string name, std::string folder, u32 width, u32 height, std::function<rgba_image(u32, u32)> painter);
}
