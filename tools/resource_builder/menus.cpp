/*
 * Spawns the interface entities of the splash scene, the main menu and the levels' pause menu,
 * nearly all of them textured quads. Labelled and Plain fill a button_recipe, and AddButton turns
 * it into an entity with a layer, a script guid and a navigation index. Windows are spawned hidden
 * along with the scene and told apart only by their layer number, so a number reused within a
 * scene ties two windows together. BuildSplash and BuildMainMenu both start from AddMenuScene,
 * while AddPauseMenu adds its layers to a level under construction. The texture lists at the end
 * have to name what these builders put on screen.
 */
#include "menus.h"

#include "menu_textures.h"
#include "scene_sounds.h"

#include "components/core.h"
#include "components/dialogue.h"
#include "components/interface.h"
#include "components/rendering.h"
#include "components/spatial.h"
#include "scripting/how_to_play_scripts.h"
#include "scripting/menu_button_scripts.h"
#include "scripting/mode_scripts.h"
#include "scripting/pause_menu_scripts.h"
#include "scripting/settings_scripts.h"

#include <string>

namespace corvane::authoring
{
    namespace
    {
        using namespace script;

        // Has no button component and so no layer: a picture of this kind is not shown and hidden
        // with a window, which suits a scene's fixed backdrop.
        const auto picture = Kind<transform, rotation, scale, mesh, name>("Interface");
        const auto menu_button = Kind<transform, rotation, scale, mesh, name, button>("Button");
        const auto wipe = Kind<transform, rotation, scale, mesh, name, transition>("Screen Wipe");

        // Interface quads are pixels from the centre of a 1920 x 1080 frame; higher z is
        // drawn over lower, and everything stays below the wipe at z = 3.
        constexpr f32 backdrop_z = 0.0f;
        // Above the scene's picture at 0 but below the menu at 1: the backdrop covers the picture,
        // not the layer 1 buttons, so those have to be hidden while a window is open.
        constexpr f32 window_backdrop_z = 0.5f;
        constexpr f32 menu_z = 1.0f;
        constexpr f32 window_z = 1.5f;
        // Between the frame at 1.5 and the controls at 2, so a page is drawn over the frame and
        // never over a button.
        constexpr f32 page_z = 1.8f;
        constexpr f32 control_z = 2.0f;
        constexpr Vector3f full_screen = {1920.0f, 1080.0f, 1.0f};
        constexpr Vector3f wide_button = {400.0f, 100.0f, 1.0f};
        constexpr Vector3f window_button = {300.0f, 75.0f, 1.0f};
        constexpr Vector3f small_button = {140.0f, 70.0f, 1.0f};

        // A window hides the words of the picture behind it: it brings a plain backdrop of
        // its own, shown and hidden with its layer.
        void AddWindowBackdrop(world_builder& build, const char* label, i32 layer)
        {
            // Spawned as a button without a script, because only the button component carries a
            // layer. data() passes a bare pointer without a length, so the texture name must be
            // null-terminated.
            AddButton(build, Plain(label, layer, window_backdrop.data(), {0.0f, 0.0f, window_backdrop_z}, full_screen), false);
        }

        void AddMainButtons(world_builder& build)
        {
            // The order of the rows sets both the place on screen and the navigation index. Each
            // label also picks the button's picture through Labelled.
            const struct
            {
                const char* label;
                u64 script;
            } entries[] = {
                {"Start", startgame_button_script::typedef_v.guid},
                {"Level Select", levelselect_button_mainmenu_script::typedef_v.guid},
                {"How to Play", how2play_button_mainmenu_script::typedef_v.guid},
                {"Settings", settings_button_mainmenu_script::typedef_v.guid},
                {"Credits", credits_button_mainmenu_script::typedef_v.guid},
                {"Quit", quitwindow_button_mainmenu_script::typedef_v.guid},
            };
            i32 index = 1;
            for (const auto& entry : entries)
            {
                // Start, index 1, lies at 140 and Quit, index 6, at 140 - 500 = -360. The step
                // equals the height of wide_button, so the buttons touch without overlapping; a
                // taller button needs a larger step.
                const f32 y = 140.0f - 100.0f * static_cast<f32>(index - 1);
                AddButton(build, Labelled(entry.label, 1, entry.script, index, {0.0f, y, menu_z}, wide_button), true);
                ++index;
            }
        }

        void AddQuitWindow(world_builder& build)
        {
            // Backdrop, panel and both answers share layer 5, so they appear and vanish together.
            // AddPauseMenu uses the same number for its own quit window, which is no clash as the
            // two are built into different scenes.
            AddWindowBackdrop(build, "Window Backdrop", 5);
            AddButton(build, Plain("Quit Window", 5, "Panel_Quit", {0.0f, 0.0f, window_z}, {800.0f, 400.0f, 1.0f}), false);
            AddButton(build, Labelled("Yes", 5, quit_button_script::typedef_v.guid, 1, {-170.0f, -90.0f, control_z}, window_button), false);
            AddButton(build, Labelled("No", 5, quitcancel_button_mainmenu_script::typedef_v.guid, 2, {170.0f, -90.0f, control_z}, window_button), false);
        }

        // The script guids behind one page's Previous and Next buttons.
        struct page_buttons
        {
            u64 previous;
            u64 next;
        };

        // The pages are the same in the main menu and the pause menu; closing goes back to the
        // menu that opened them.
        void AddHowToPlay(world_builder& build, u64 close_script)
        {
            // The frame and Close sit on a layer of their own, which stays up while the page
            // layers change. No backdrop is added here: the caller must put one on
            // how_to_play_frame_layer, as BuildMainMenu and AddPauseMenu do.
            AddButton(build, Plain("How to Play Frame", how_to_play_frame_layer, "Panel_HowToPlay", {0.0f, 0.0f, window_z}, {1200.0f, 900.0f, 1.0f}), false);
            // Index 3 follows Previous (1) and Next (2), which lie on the page's layer but are on
            // screen together with Close.
            AddButton(build, Labelled("Close", how_to_play_frame_layer, close_script, 3, {0.0f, -360.0f, control_z}, window_button), false);

            // One row per page, in page order. Raising how_to_play_page_count without adding a row
            // leaves the new page's guids at 0, which means no script; lowering it below the
            // number of rows fails to compile.
            const page_buttons pages[how_to_play_page_count] = {
                {page1_how2play_prev_button_mainmenu_script::typedef_v.guid, page1_how2play_next_button_mainmenu_script::typedef_v.guid},
                {page2_how2play_prev_button_mainmenu_script::typedef_v.guid, page2_how2play_next_button_mainmenu_script::typedef_v.guid},
                {page3_how2play_prev_button_mainmenu_script::typedef_v.guid, page3_how2play_next_button_mainmenu_script::typedef_v.guid},
                {page4_how2play_prev_button_mainmenu_script::typedef_v.guid, page4_how2play_next_button_mainmenu_script::typedef_v.guid},
                {page5_how2play_prev_button_mainmenu_script::typedef_v.guid, page5_how2play_next_button_mainmenu_script::typedef_v.guid},
                {page6_how2play_prev_button_mainmenu_script::typedef_v.guid, page6_how2play_next_button_mainmenu_script::typedef_v.guid},
                {page7_how2play_prev_button_mainmenu_script::typedef_v.guid, page7_how2play_next_button_mainmenu_script::typedef_v.guid},
            };
            for (i32 page = 1; page <= how_to_play_page_count; ++page)
            {
                // Page 1 takes the layer just after the frame's, page 2 the one after that, and so
                // on. That whole run of numbers must stay free of other windows, or they would
                // show together with a page.
                const i32 layer = how_to_play_frame_layer + page;
                const std::string texture = "HowToPlay_" + std::to_string(page);
                // The same shape as a Plain recipe, with script 0, index 0 and no hover texture,
                // but built in place from the composed texture name.
                AddButton(build, {"How to Play Page", layer, 0, 0, {0.0f, 80.0f, page_z}, {1000.0f, 500.0f, 1.0f}, texture, ""}, false);
                AddButton(build, Labelled("Previous", layer, pages[page - 1].previous, 1, {-300.0f, -250.0f, control_z}, window_button), false);
                AddButton(build, Labelled("Next", layer, pages[page - 1].next, 2, {300.0f, -250.0f, control_z}, window_button), false);
            }
        }

        // The settings window: rows at the heights of the captions drawn into its panel.
        void AddSettings(world_builder& build)
        {
            // Layers used by this window: 15 for the panel and the fixed buttons, 16 and 17 for
            // the gamma switch, 18 and 19 for fullscreen, 20 to 24 for the volume segments and 25
            // to 29 for the sensitivity segments.
            constexpr f32 volume_row = 180.0f;
            constexpr f32 sensitivity_row = 45.0f;
            constexpr f32 gamma_row = -90.0f;
            constexpr f32 fullscreen_row = -225.0f;
            constexpr f32 minus_x = 40.0f;
            constexpr f32 first_segment_x = 140.0f;
            constexpr f32 segment_spacing = 60.0f;
            constexpr f32 plus_x = 480.0f;
            constexpr f32 switch_x = 200.0f;
            constexpr Vector3f segment = {50.0f, 50.0f, 1.0f};

            AddWindowBackdrop(build, "Window Backdrop", 15);
            AddButton(build, Plain("Settings Window", 15, "Panel_Settings", {0.0f, 0.0f, window_z}, {1200.0f, 900.0f, 1.0f}), false);

            // Indices run down the rows: 1 and 2 for volume, 3 and 4 for sensitivity, 5 for gamma,
            // 6 for fullscreen and 7 for Close.
            AddButton(build, Labelled("Minus", 15, volume_decrease_button_mainmenu_script::typedef_v.guid, 1, {minus_x, volume_row, control_z}, small_button), false);
            AddButton(build, Labelled("Plus", 15, volume_increase_button_mainmenu_script::typedef_v.guid, 2, {plus_x, volume_row, control_z}, small_button), false);
            AddButton(build, Labelled("Minus", 15, mousesens_decrease_button_mainmenu_script::typedef_v.guid, 3, {minus_x, sensitivity_row, control_z}, small_button), false);
            AddButton(build, Labelled("Plus", 15, mousesens_increase_button_mainmenu_script::typedef_v.guid, 4, {plus_x, sensitivity_row, control_z}, small_button), false);
            // Each segment has its own layer, so a bar can show any number of its five. A sixth
            // volume segment would land on layer 25, which already belongs to the first
            // sensitivity segment.
            for (i32 k = 0; k < 5; ++k)
            {
                // The centres run from 140 to 380. With segments 50 wide the bar spans 115 to 405,
                // which just fits between Minus, ending at 110, and Plus, starting at 410.
                const f32 x = first_segment_x + segment_spacing * static_cast<f32>(k);
                AddButton(build, Plain("Volume Segment", 20 + k, "BarSegment", {x, volume_row, control_z}, segment), false);
                AddButton(build, Plain("Sensitivity Segment", 25 + k, "BarSegment", {x, sensitivity_row, control_z}, segment), false);
            }

            // Each switch shows the state it is in; clicking it goes to the other.
            AddButton(build, Labelled("On", 16, gamma_disable_button_mainmenu_script::typedef_v.guid, 5, {switch_x, gamma_row, control_z}, window_button), false);
            // Shares its place and index 5 with the On button of layer 16, so only one of the two
            // layers may be shown at a time. Both start hidden, and the one matching the current
            // setting has to be shown when the window opens.
            AddButton(build, Labelled("Off", 17, gamma_enable_button_mainmenu_script::typedef_v.guid, 5, {switch_x, gamma_row, control_z}, window_button), false);
            AddButton(build, Labelled("On", 18, fullscreen_disable_button_mainmenu_script::typedef_v.guid, 6, {switch_x, fullscreen_row, control_z}, window_button), false);
            AddButton(build, Labelled("Off", 19, fullscreen_enable_button_mainmenu_script::typedef_v.guid, 6, {switch_x, fullscreen_row, control_z}, window_button), false);

            AddButton(build, Labelled("Close", 15, settings_close_button_mainmenu_script::typedef_v.guid, 7, {0.0f, -360.0f, control_z}, window_button), false);
        }
    }

    ::mesh& DressAsPicture(world_builder& build, u32 entity, const std::string& label, const std::string& texture, Vector3f position, Vector3f size)
    {
        build.Get<name>(entity).Name = label;
        build.Get<transform>(entity).Position = position;
        build.Get<scale>(entity).Scale = size;
        // Active is left as Spawn set it; a caller that wants the picture hidden changes it
        // through the returned reference.
        auto& look = build.Get<mesh>(entity);
        look.Model = "Quad";
        look.Texture = texture;
        look.CastShadow = false;
        return look;
    }

    // For pictures that need nothing beyond the common look, so the returned mesh is ignored.
    void Picture(world_builder& build, const char* label, const char* texture, Vector3f position, Vector3f size)
    {
        DressAsPicture(build, build.Spawn(picture), label, texture, position, size);
    }

    void AddButton(world_builder& build, const button_recipe& recipe, bool shown)
    {
        // The name is only a label and need not be unique: several windows have a "Yes", a "No" or
        // a "Close".
        const u32 entity = build.Spawn(menu_button);
        build.Get<name>(entity).Name = recipe.label;
        build.Get<transform>(entity).Position = recipe.position;
        build.Get<scale>(entity).Scale = recipe.size;
        auto& look = build.Get<mesh>(entity);
        look.Model = "Quad";
        look.Texture = recipe.texture;
        look.CastShadow = false;
        // Set together with ActiveStatus below, so that a hidden button is neither drawn nor
        // active. Code that shows a layer later has to switch both.
        look.Active = shown;
        auto& b = build.Get<button>(entity);
        // The normal picture comes first, the hovered one second. An empty hover name repeats the
        // normal picture, so a Plain panel does not change under the cursor.
        b.ButtonTextures = {{recipe.texture}, {recipe.hover_texture.empty() ? recipe.texture : recipe.hover_texture}};
        b.LayerGrouping = recipe.layer;
        b.ScriptGuid = recipe.script;
        b.ButtonIndex = recipe.index;
        b.ActiveStatus = shown;
    }

    // A labelled button: the picture of its label, brighter while hovered.
    button_recipe Labelled(const char* label, i32 layer, u64 script, i32 index, Vector3f position, Vector3f size)
    {
        // The label serves as the entity's name and also selects both textures, so rewording a
        // button asks for different pictures, which must exist under the new label.
        return {label, layer, script, index, position, size, MenuButtonTexture(label), MenuButtonTexture(label, true)};
    }

    // A picture shown and hidden with its layer; no script, never navigated to.
    button_recipe Plain(const char* label, i32 layer, const char* texture, Vector3f position, Vector3f size)
    {
        return {label, layer, 0, 0, position, size, texture, ""};
    }

    // The scene's mode script rides on a button nobody sees or reaches: layer 0, index 0,
    // off-screen. It stays active (the UI system runs only active buttons' scripts) while
    // its mesh is never drawn.
    void AddModeButton(world_builder& build, u64 script)
    {
        // Filled in by hand because AddButton sets the mesh and the button from one flag, and here
        // the two must differ.
        const u32 entity = build.Spawn(menu_button);
        build.Get<name>(entity).Name = "Mode";
        build.Get<transform>(entity).Position = {0.0f, -4000.0f, 0.0f};
        build.Get<scale>(entity).Scale = {1.0f, 1.0f, 1.0f};
        auto& look = build.Get<mesh>(entity);
        look.Model = "Quad";
        look.Active = false;
        look.CastShadow = false;
        auto& b = build.Get<button>(entity);
        b.LayerGrouping = 0;
        b.ScriptGuid = script;
        b.ButtonIndex = 0;
        b.ActiveStatus = true;
    }

    // The wipe that covers scene changes; the dialogue system slides it in and out.
    void AddWipe(world_builder& build)
    {
        const u32 entity = build.Spawn(wipe);
        build.Get<name>(entity).Name = "Screen Wipe";
        // At 2400 wide and centred on -4000, its right edge lies at -2800, well outside the
        // frame's left edge at -960. Its size exceeds the frame by 240 on either side and 60 above
        // and below, so it covers the screen completely when centred.
        build.Get<transform>(entity).Position = {-4000.0f, 0.0f, 3.0f};
        build.Get<scale>(entity).Scale = {2400.0f, 1200.0f, 1.0f};
        auto& look = build.Get<mesh>(entity);
        look.Model = "Quad";
        look.Texture = "MainMenuBackdrop";
        look.CastShadow = false;
        look.Active = false;
    }

    void AddMenuScene(world_builder& build, const char* backdrop, u64 mode_script, const std::string& music_loop)
    {
        Picture(build, "Backdrop", backdrop, {0.0f, 0.0f, backdrop_z}, full_screen);
        // The empty list stands where a level passes its dialogue voices; the menu scenes have
        // none.
        AddSceneSounds(build, music_loop, {});
        AddModeButton(build, mode_script);
        AddWipe(build);
    }

    void AddPauseMenu(world_builder& build)
    {
        AddModeButton(build, game_mode_script::typedef_v.guid);
        // The one part of the pause menu that is visible from the start. The recipe is written out
        // because its pictures are not named after its label. At 880, 460 and 120 across, it keeps
        // 20 pixels from the frame's top and right edges.
        AddButton(build, {"Pause Button", 1, pauseenable_button_game_script::typedef_v.guid, 1, {880.0f, 460.0f, menu_z}, {120.0f, 120.0f, 1.0f},
                          "PauseButton", "PauseButton_Hover"}, true);

        // While paused the level stands still behind an opaque backdrop, and every window
        // opened from the pause menu brings its own, since opening one hides the menu.
        for (const i32 layer : {2, 3, 4, 5, 14, how_to_play_frame_layer}) AddWindowBackdrop(build, "Pause Backdrop", layer);

        AddButton(build, Plain("Pause Window", 2, "Panel_Pause", {0.0f, 0.0f, window_z}, {800.0f, 900.0f, 1.0f}), false);
        const struct
        {
            const char* label;
            u64 script;
        } entries[] = {
            {"Resume", pausecancel_button_game_script::typedef_v.guid},
            {"Restart Checkpoint", restartcheckpoint_window_button_game_script::typedef_v.guid},
            {"Restart Level", restartlevel_window_button_game_script::typedef_v.guid},
            {"How to Play", how2play_button_game_script::typedef_v.guid},
            {"Main Menu", returnmainmenu_window_button_game_script::typedef_v.guid},
            {"Quit", quitwindow_button_game_script::typedef_v.guid},
        };
        i32 index = 1;
        for (const auto& entry : entries)
        {
            // Resume lies at 230 and Quit, the sixth, at 230 - 500 = -270, so the column stays
            // within the panel, which reaches from 450 to -450.
            const f32 y = 230.0f - 100.0f * static_cast<f32>(index - 1);
            AddButton(build, Labelled(entry.label, 2, entry.script, index, {0.0f, y, control_z}, wide_button), false);
            ++index;
        }

        // Each layer named here also needs its entry in the backdrop loop above; a window added
        // only to this table would open with the level visible around it.
        const struct
        {
            i32 layer;
            const char* panel;
            u64 yes;
            u64 no;
        } windows[] = {
            {3, "Panel_RestartLevel", restartlevel_button_script::typedef_v.guid, restartlevel_cancel_button_game_script::typedef_v.guid},
            {4, "Panel_ReturnMainMenu", mainmenu_button_script::typedef_v.guid, returnmainmenu_cancel_button_game_script::typedef_v.guid},
            {5, "Panel_Quit", quit_button_script::typedef_v.guid, quitcancel_button_game_script::typedef_v.guid},
            {14, "Panel_RestartCheckpoint", restartcheckpoint_button_script::typedef_v.guid, restartcheckpoint_cancel_button_game_script::typedef_v.guid},
        };
        for (const auto& window : windows)
        {
            AddButton(build, Plain("Confirmation Window", window.layer, window.panel, {0.0f, 0.0f, window_z}, {800.0f, 400.0f, 1.0f}), false);
            AddButton(build, Labelled("Yes", window.layer, window.yes, 1, {-170.0f, -90.0f, control_z}, window_button), false);
            AddButton(build, Labelled("No", window.layer, window.no, 2, {170.0f, -90.0f, control_z}, window_button), false);
        }
        // Its backdrop is already there, as the loop above includes how_to_play_frame_layer. The
        // close script is the only difference from the main menu's pages.
        AddHowToPlay(build, how2play_cancel_button_game_script::typedef_v.guid);
    }

    std::vector<std::string> PauseMenuTextures()
    {
        std::vector<std::string> names = {"PauseButton", "PauseButton_Hover"};
        // Takes the whole menu set rather than only what the pause menu uses; just the splash
        // picture is left out.
        for (const texture_recipe& texture : MenuTextures())
            if (texture.name != "SplashScreen") names.push_back(texture.name);
        return names;
    }

    void BuildSplash(world_builder& build)
    {
        // No visible button follows, so what the splash scene does is left to its mode script.
        AddMenuScene(build, "SplashScreen", splashscreen_mode_script::typedef_v.guid, "Menu");
    }

    void BuildMainMenu(world_builder& build)
    {
        AddMenuScene(build, "MainMenuBackdrop", mainmenu_mode_script::typedef_v.guid, "Menu");
        // Only these buttons start visible; the windows added after them wait hidden on their own
        // layers.
        AddMainButtons(build);
        AddQuitWindow(build);
        // AddHowToPlay leaves the backdrop to its caller, unlike AddQuitWindow and AddSettings,
        // which bring their own.
        AddWindowBackdrop(build, "Window Backdrop", how_to_play_frame_layer);
        AddHowToPlay(build, how2play_cancel_button_mainmenu_script::typedef_v.guid);
        AddSettings(build);
    }

    // The main menu's backdrop is listed as well because AddWipe uses it as the wipe's texture, in
    // this scene too.
    std::vector<std::string> SplashTextures() { return {"SplashScreen", "MainMenuBackdrop"}; }

    // The same selection as PauseMenuTextures without the two pause button pictures, which this
    // menu does not show.
    std::vector<std::string> MainMenuTextures()
    {
        std::vector<std::string> names;
        for (const texture_recipe& texture : MenuTextures())
            if (texture.name != "SplashScreen") names.push_back(texture.name);
        return names;
    }

}
