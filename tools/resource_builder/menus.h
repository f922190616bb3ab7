#pragma once
#include "world_builder.h"

#include <string>
#include <vector>

namespace corvane::authoring
{
    // The splash screen: a picture that leaves for the main menu on a key, click or button.
    void BuildSplash(world_builder& build);

    // The main menu (layer 1) with its quit window (5), how-to-play frame and pages (6 to 13)
    // and settings window (15 to 29).
    void BuildMainMenu(world_builder& build);

    // What a level adds for its menus: the pause toggle (its mode button), the pause button
    // (layer 1), the pause menu (2), its confirmation windows (3, 4, 5, 14) and the
    // how-to-play pages, and the textures they show.
    void AddPauseMenu(world_builder& build);
    std::vector<std::string> PauseMenuTextures();

    // The wipe that covers scene changes, which every scene outside the editor has.
    void AddScreenWipe(world_builder& build);

    // The textures each of the two scenes shows, for their texture lists.
    std::vector<std::string> SplashTextures();
    std::vector<std::string> MainMenuTextures();
}
