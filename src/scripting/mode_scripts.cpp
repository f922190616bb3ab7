#include "scripting/mode_scripts.h"

#include "ecs/coordinator.h"
#include "scripting/script_steps.h"
#include "systems/ui_system.h"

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
        const bool toggle = coordinator->input_manager.IsKeyPress(GLFW_KEY_ESCAPE) || GamepadWentDown(*coordinator, GLFW_GAMEPAD_BUTTON_START);
        if (toggle || coordinator->focus_pause_request)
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
                // Every window the pause menu can have open goes with it.
                SwitchLayers(*coordinator, {pause_menu_layer, 5, 3, 4, 14, 6, 7, 8, 9, 10, 11, 12, 13}, {in_game_layer});
                RefreshNavigation(*coordinator);
            }
        }
        // Gamepad navigation of the buttons works only while the game is paused.
        if (ui_system* ui = coordinator->GetSystem<ui_system>()) ui->menu_navigation = coordinator->paused;
    }
}
