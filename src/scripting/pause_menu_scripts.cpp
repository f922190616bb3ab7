/*
 * Moves a level between play, the pause menu and its confirmation windows by swapping numbered
 * interface layers: 1 for play, 2 for the pause menu, and 3, 4, 5 and 14 for the windows. Opening
 * or cancelling a window leaves the pause flag alone. The confirming buttons take the click latch
 * before anything else, because they restart, leave or end the game.
 */
#include "scripting/pause_menu_scripts.h"

#include "ecs/coordinator.h"
#include "scripting/scripting_system.h"
#include "scripting/script_steps.h"

namespace corvane::script
{
    using namespace steps;

    namespace
    {
        // A confirmation window opened from the pause menu, or closed back to it.
        void SwapWindow(coordinator::instance& world, i32 hide, i32 show, bool refresh)
        {
            PlayClickSound(world);
            SwitchLayers(world, {hide}, {show});
            // The quit and main-menu windows ask for this refresh in both directions; the two
            // restart windows do not.
            if (refresh) RefreshNavigation(world);
        }
    }

    void pauseenable_button_game_script::OnClick()
    {
        PlayClickSound(*coordinator);
        SetPaused(*coordinator, true);
        SwitchLayers(*coordinator, {1}, {2});
    }

    void pausecancel_button_game_script::OnClick()
    {
        PlayClickSound(*coordinator);
        SetPaused(*coordinator, false);
        // Hides the pause menu alone. Resuming by key in game_mode_script also hides layers 3 to
        // 14, since a window may be open at that moment.
        SwitchLayers(*coordinator, {2}, {1});
    }

    // The numbers read hide, then show: 2, 5 opens the window and 5, 2 returns to the pause menu.
    void quitwindow_button_game_script::OnClick() { SwapWindow(*coordinator, 2, 5, true); }
    void quitcancel_button_game_script::OnClick() { SwapWindow(*coordinator, 5, 2, true); }
    void returnmainmenu_window_button_game_script::OnClick() { SwapWindow(*coordinator, 2, 4, true); }
    void returnmainmenu_cancel_button_game_script::OnClick() { SwapWindow(*coordinator, 4, 2, true); }
    void restartlevel_window_button_game_script::OnClick() { SwapWindow(*coordinator, 2, 3, false); }
    void restartlevel_cancel_button_game_script::OnClick() { SwapWindow(*coordinator, 3, 2, false); }
    void restartcheckpoint_window_button_game_script::OnClick() { SwapWindow(*coordinator, 2, 14, false); }
    void restartcheckpoint_cancel_button_game_script::OnClick() { SwapWindow(*coordinator, 14, 2, false); }

    void restartlevel_button_script::OnClick()
    {
        if (!TakeClickLatch(*coordinator)) return;
        PlayClickSound(*coordinator);
        SetPaused(*coordinator, false);
        // The in-game layer is not brought back here, unlike in the checkpoint restart, because
        // the scene itself is requested again.
        SetLayer(*coordinator, 2, false);
        RequestScene(*coordinator, "Reload");
    }

    void restartcheckpoint_button_script::OnClick()
    {
        if (!TakeClickLatch(*coordinator)) return;
        PlayClickSound(*coordinator);
        SetPaused(*coordinator, false);
        // The level goes on from the checkpoint, so its in-game buttons come back with it.
        SwitchLayers(*coordinator, {2, 14}, {1});
        // Without a scripting system the reset is skipped, yet the game is still resumed.
        if (scripting_system* scripts = coordinator->GetSystem<scripting_system>()) scripts->ResetScripts();
    }

    void mainmenu_button_script::OnClick()
    {
        if (!TakeClickLatch(*coordinator)) return;
        PlayClickSound(*coordinator);
        SetPaused(*coordinator, false);
        RequestScene(*coordinator, "MainMenu");
    }

    void quit_button_script::OnClick()
    {
        if (!TakeClickLatch(*coordinator)) return;
        PlayClickSound(*coordinator);
        // The main loop ends after this frame.
        coordinator->running = false;
    }
}
