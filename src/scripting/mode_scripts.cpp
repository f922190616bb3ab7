#include "scripting/mode_scripts.h"

#include "components/hierarchy.h"
#include "components/interface.h"
#include "components/spatial.h"
#include "ecs/coordinator.h"
#include "scripting/menu_button_scripts.h"
#include "scripting/script_steps.h"
#include "systems/component_query.h"
#include "systems/row_walk.h"
#include "systems/ui_system.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

namespace corvane::script
{
    using namespace steps;

    namespace
    {
        constexpr i32 in_game_layer = 1;
        constexpr i32 pause_menu_layer = 2;

        bool GamepadWentDown(const coordinator::instance& world, i32 button)
        {
            const auto* gamepad = world.input_manager.gamepad;
            return gamepad && gamepad->WentDown(button);
        }

        bool LeaveSplash(const coordinator::instance& world)
        {
            const auto& input = world.input_manager;
            for (const i32 key : {GLFW_KEY_ESCAPE, GLFW_KEY_ENTER, GLFW_KEY_TAB, GLFW_KEY_SPACE})
                if (input.IsKeyPress(key)) return true;
            for (const i32 button : {GLFW_MOUSE_BUTTON_LEFT, GLFW_MOUSE_BUTTON_RIGHT})
                if (input.IsMousePress(button)) return true;
            // Gamepad buttons count once held into a second frame.
            for (const i32 button : {GLFW_GAMEPAD_BUTTON_START, GLFW_GAMEPAD_BUTTON_A, GLFW_GAMEPAD_BUTTON_B})
                if (input.IsGamepadButtonPressDown(button)) return true;
            return false;
        }

        // The buttons that lead on from a level whose goal has been reached.
        constexpr u64 next_level_scripts[] = {nextlevel_level1_button_script::typedef_v.guid, nextlevel_level2_button_script::typedef_v.guid,
                                              nextlevel_level3_button_script::typedef_v.guid};

        // A level's next-level button waits outside the interface frame until the level's goal
        // brings it up with the win screen: a shown one inside the frame means the level is over.
        bool NextLevelInView(coordinator::instance& world)
        {
            const auto query = systems::BuildQuery<type_list<::button, ::transform>, type_list<>, type_list<::prefab>>(world.component_manager);
            if (!query) return false;
            bool in_view = false;
            systems::ForEachRow(world, *query, [&](vm::instance& pool, u32 row) {
                const button& b = pool.GetComponent<button>(row);
                if (in_view || !ui_system::IsVisible(b) || std::ranges::find(next_level_scripts, b.ScriptGuid) == std::end(next_level_scripts)) return;
                const Vector3f& at = pool.GetComponent<transform>(row).Position;
                in_view = std::abs(at.x) <= ui_system::reference_half_width && std::abs(at.y) <= ui_system::reference_half_height;
            });
            return in_view;
        }

        void KeepMenuUsable(coordinator::instance& world, ui_system* ui)
        {
            if (!world.cursor_visible) world.SetCursorVisible(true);
            if (ui) ui->menu_navigation = true;
        }
    }

    void splashscreen_mode_script::Run()
    {
        if (LeaveSplash(*coordinator)) RequestScene(*coordinator, "MainMenu");
    }

    void mainmenu_mode_script::Run()
    {
        ui_system* ui = coordinator->GetSystem<ui_system>();
        KeepMenuUsable(*coordinator, ui);
        if (ui && ui->largest_index == 0) ui->RefreshTopLayer();
    }

    void mainmenu_mode_script::OnHover()
    {
        KeepMenuUsable(*coordinator, coordinator->GetSystem<ui_system>());
    }

    void game_mode_script::Run()
    {
        // The win screen's "Next Level" button lies on the in-game layer, which the pause menu
        // hides, and is reached only while the game is paused (the pointer shown, gamepad
        // navigation on). The level's C# goal script brings it up but cannot pause: no call
        // scripts have does. So once the button is in view the game is paused here and held
        // so, whatever the pause key or the window's focus say; a level resumed under the win
        // screen would capture the pointer and leave the button out of reach.
        if (NextLevelInView(*coordinator))
        {
            if (!coordinator->paused)
            {
                SetPaused(*coordinator, true);
                RefreshNavigation(*coordinator);
            }
            coordinator->focus_pause_request = false;
        }
        else if (coordinator->input_manager.IsKeyPress(GLFW_KEY_ESCAPE) || GamepadWentDown(*coordinator, GLFW_GAMEPAD_BUTTON_START) ||
                 coordinator->focus_pause_request)
        {
            PlayClickSound(*coordinator);
            // Losing focus always pauses, even when already paused.
            if (!coordinator->paused || coordinator->focus_pause_request)
            {
                SetPaused(*coordinator, true);
                SwitchLayers(*coordinator, {in_game_layer}, {pause_menu_layer});
                RefreshNavigation(*coordinator);
                coordinator->focus_pause_request = false;
            }
            else
            {
                SetPaused(*coordinator, false);
                // The restart-from-checkpoint window (layer 14) goes too: left open over the
                // running level, its buttons could not be reached with the pointer captured.
                SwitchLayers(*coordinator, {pause_menu_layer, 5, 3, 4, 14, 6, 7, 8, 9, 10, 11, 12, 13}, {in_game_layer});
                RefreshNavigation(*coordinator);
            }
        }
        // Gamepad navigation of the buttons works only while the game is paused.
        if (ui_system* ui = coordinator->GetSystem<ui_system>()) ui->menu_navigation = coordinator->paused;
    }
}
