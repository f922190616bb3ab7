/*
 * Fills the manager's registry with the native script classes: the constructor adds the test
 * script, and RegisterScripts appends the rest from one fixed list. Each registration builds one
 * object of its class on the manager's world and files it under the guid in that class's
 * typedef_v, which is how FindScript reaches it later. A place in the list decides the place in
 * Scripts() and not what a guid finds, except that of two classes sharing a guid the earlier one
 * is found.
 */
#include "scripting/script_manager.h"

#include "scripting/how_to_play_scripts.h"
#include "scripting/menu_button_scripts.h"
#include "scripting/mode_scripts.h"
#include "scripting/pause_menu_scripts.h"
#include "scripting/settings_scripts.h"

namespace corvane::script
{
    namespace
    {
        // A fold over the comma operator runs its calls strictly left to right, so entries land in
        // m_scripts in the order of the template arguments: RegisterInOrder<A, B> adds A's entry,
        // then B's.
        template <typename... T>
        void RegisterInOrder(manager& scripts)
        {
            (scripts.RegisterScript<T>(), ...);
        }
    }

    manager::manager(coordinator::instance& world) : m_coordinator(world)
    {
        // The members are initialised before this body runs, so both containers exist and
        // m_coordinator is bound by the time the script is built with it.
        RegisterScript<test_button_script>();
    }

    // The registration order is the order the editor offers the scripts in.
    void manager::RegisterScripts()
    {
        // Each call appends: a second one would build all these objects again and add their
        // entries after the first set, while the guids went on finding the first objects. Called
        // right after construction, with the test script at index 0, it puts card_script at index
        // 1 and levelselect_button_mainmenu_script at index 2. A class added at the end of the
        // list leaves the indices of the others as they are.
        RegisterInOrder<card_script,
                        levelselect_button_mainmenu_script,
                        credits_button_mainmenu_script,
                        how2play_button_mainmenu_script,
                        mainmenu_button_script,
                        quit_button_script,
                        settings_button_mainmenu_script,
                        quitwindow_button_mainmenu_script,
                        quitcancel_button_mainmenu_script,
                        pausecancel_button_game_script,
                        pauseenable_button_game_script,
                        quitcancel_button_game_script,
                        quitwindow_button_game_script,
                        returnmainmenu_cancel_button_game_script,
                        returnmainmenu_window_button_game_script,
                        startgame_button_script,
                        how2play_cancel_button_mainmenu_script,
                        page1_how2play_next_button_mainmenu_script,
                        page1_how2play_prev_button_mainmenu_script,
                        page2_how2play_next_button_mainmenu_script,
                        page2_how2play_prev_button_mainmenu_script,
                        page3_how2play_next_button_mainmenu_script,
                        page3_how2play_prev_button_mainmenu_script,
                        page4_how2play_next_button_mainmenu_script,
                        page4_how2play_prev_button_mainmenu_script,
                        page5_how2play_next_button_mainmenu_script,
                        page5_how2play_prev_button_mainmenu_script,
                        page6_how2play_next_button_mainmenu_script,
                        page6_how2play_prev_button_mainmenu_script,
                        mainmenu_mode_script,
                        game_mode_script,
                        nextlevel_level1_button_script,
                        startlevel1_button_script,
                        startlevel2_button_script,
                        startlevel3_button_script,
                        startcutscene_mid_button_script,
                        startcutscene_last_button_script,
                        nextlevel_level2_button_script,
                        nextlevel_level3_button_script,
                        page7_how2play_next_button_mainmenu_script,
                        page7_how2play_prev_button_mainmenu_script,
                        restartcheckpoint_button_script,
                        restartcheckpoint_cancel_button_game_script,
                        restartcheckpoint_window_button_game_script,
                        restartlevel_button_script,
                        restartlevel_cancel_button_game_script,
                        restartlevel_window_button_game_script,
                        how2play_button_game_script,
                        how2play_cancel_button_game_script,
                        settings_close_button_mainmenu_script,
                        volume_decrease_button_mainmenu_script,
                        volume_increase_button_mainmenu_script,
                        mousesens_decrease_button_mainmenu_script,
                        mousesens_increase_button_mainmenu_script,
                        gamma_disable_button_mainmenu_script,
                        gamma_enable_button_mainmenu_script,
                        fullscreen_disable_button_mainmenu_script,
                        fullscreen_enable_button_mainmenu_script,
                        splashscreen_mode_script>(*this);
    }
}
