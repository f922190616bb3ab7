#pragma once
#include "world_builder.h"

#include "components/vector.h"

struct mesh;

#include <string>
#include <vector>

namespace corvane::authoring
{
    // Interface quads are pixels from the centre of a 1920 x 1080 frame; higher z is drawn
    // over lower, and everything stays below the wipe at z = 3.
    struct button_recipe
    {
        const char* label;
        i32 layer;
        u64 script;
        i32 index;
        Vector3f position;
        Vector3f size;
        // Rest and hovered pictures; a plain picture (a window backdrop, a page, a bar
        // segment) shows the same one in both.
        std::string texture;
        std::string hover_texture;
    };

    // A picture that is never shown or hidden by a menu.
    void Picture(world_builder& build, const char* label, const char* texture, Vector3f position, Vector3f size);
    // Names, places and sizes `entity` as a flat interface picture; its look is returned.
    ::mesh& DressAsPicture(world_builder& build, u32 entity, const std::string& label, const std::string& texture, Vector3f position, Vector3f size);
    // Only the layers shown when the scene opens start active.
    void AddButton(world_builder& build, const button_recipe& recipe, bool shown);
    // A labelled button: the picture of its label, brighter while hovered.
    button_recipe Labelled(const char* label, i32 layer, u64 script, i32 index, Vector3f position, Vector3f size);
    // A picture shown and hidden with its layer; no script, never navigated to.
    button_recipe Plain(const char* label, i32 layer, const char* texture, Vector3f position, Vector3f size);

    // The scene's mode button, off-screen on layer 0 with index 0.
    void AddModeButton(world_builder& build, u64 script);
    // The screen wipe every scene but the editor's has.
    void AddWipe(world_builder& build);
    // A full-screen backdrop, the scene's music and interface sounds, its mode button and
    // the wipe.
    void AddMenuScene(world_builder& build, const char* backdrop, u64 mode_script, const std::string& music_loop);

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

    // The textures each of the two scenes shows, for their texture lists.
    std::vector<std::string> SplashTextures();
    std::vector<std::string> MainMenuTextures();
}
