/*
 * Turns each button release into a click sound followed by a scene request by name or a swap of
 * two interface layers. The handlers keep no state of their own; they act on the shared
 * coordinator through the helpers of script_steps.h. Scene buttons pass through ChangeScene,
 * directly or behind the click latch, while the two quit-window handlers take the latch
 * themselves.
 */
#include "scripting/menu_button_scripts.h"

#include "scripting/script_steps.h"

namespace corvane::script
{
    using namespace steps;

    namespace
    {
        void ChangeScene(coordinator::instance& world, const char* scene)
        {
            PlayClickSound(world);
            RequestScene(world, scene);
        }

        // Buttons that start something once: a second button released in the same frame,
        // or a double report of one release, must not start it again.
        void ChangeSceneOnce(coordinator::instance& world, const char* scene)
        {
            // The latch is asked for before the sound, so a refused click is silent too.
            if (TakeClickLatch(world)) ChangeScene(world, scene);
        }
    }

    void levelselect_button_mainmenu_script::OnClick() { ChangeScene(*coordinator, "LevelSelect"); }
    void credits_button_mainmenu_script::OnClick() { ChangeScene(*coordinator, "Credits"); }

    void quitwindow_button_mainmenu_script::OnClick()
    {
        // The latch is taken from the world, not from this button, so it also holds off the other
        // latched handlers.
        if (!TakeClickLatch(*coordinator)) return;
        PlayClickSound(*coordinator);
        // The first list is hidden and the second shown. Cancel passes the same layers the other
        // way round, so the two handlers must change together.
        SwitchLayers(*coordinator, {1}, {5});
        RefreshNavigation(*coordinator);
    }

    void quitcancel_button_mainmenu_script::OnClick()
    {
        if (!TakeClickLatch(*coordinator)) return;
        PlayClickSound(*coordinator);
        SwitchLayers(*coordinator, {5}, {1});
        RefreshNavigation(*coordinator);
    }

    void startgame_button_script::OnClick() { ChangeSceneOnce(*coordinator, "Cutscene_First"); }
    void startlevel1_button_script::OnClick() { ChangeSceneOnce(*coordinator, "LoadingOne"); }
    void startlevel2_button_script::OnClick() { ChangeSceneOnce(*coordinator, "LoadingTwo"); }
    void startlevel3_button_script::OnClick() { ChangeSceneOnce(*coordinator, "LoadingThree"); }
    // Level 1 leads straight to a loading scene, while levels 2 and 3 go on to a cutscene.
    void nextlevel_level1_button_script::OnClick() { ChangeScene(*coordinator, "LoadingTwo"); }
    void nextlevel_level2_button_script::OnClick() { ChangeScene(*coordinator, "Cutscene_Second"); }
    void nextlevel_level3_button_script::OnClick() { ChangeScene(*coordinator, "Cutscene_Third"); }
    void startcutscene_mid_button_script::OnClick() { ChangeSceneOnce(*coordinator, "Cutscene_Second"); }
    void startcutscene_last_button_script::OnClick() { ChangeSceneOnce(*coordinator, "Cutscene_Last"); }
}
