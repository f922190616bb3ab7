/*
 * Opens, pages through and closes the how-to-play window by switching UI layers. The open page is
 * not stored: a page turn is told which page it leaves, and closing hides them all. The main
 * menu's buttons pass layer 1 and the pause menu's layer 2 to the same two helpers.
 */
#include "scripting/how_to_play_scripts.h"

#include "scripting/script_steps.h"

namespace corvane::script
{
    using namespace steps;

    namespace
    {
        constexpr i32 first_page_layer = how_to_play_frame_layer + 1;

        void Open(coordinator::instance& world, i32 menu_layer)
        {
            PlayClickSound(world);
            SwitchLayers(world, {menu_layer}, {first_page_layer, how_to_play_frame_layer});
            RefreshNavigation(world);
        }

        // Hides the frame and every page, whichever is open, and goes back to the menu.
        void Close(coordinator::instance& world, i32 menu_layer)
        {
            PlayClickSoundByName(world);
            // The bound is inclusive because page n lies on layer 6 + n: layers 6 to 13 are the
            // frame and all seven pages.
            for (i32 layer = how_to_play_frame_layer; layer <= how_to_play_frame_layer + how_to_play_page_count; ++layer)
                SetLayer(world, layer, false);
            SetLayer(world, menu_layer, true);
            RefreshNavigation(world);
        }
    }

    void TurnHowToPlayPage(coordinator::instance& world, i32 from, i32 to)
    {
        if (!TakeClickLatch(world)) return;
        PlayClickSound(world);
        // Page 7 to page 1 hides layer 13 and shows layer 7; the frame stays.
        SwitchLayers(world, {how_to_play_frame_layer + from}, {how_to_play_frame_layer + to});
    }

    void how2play_button_mainmenu_script::OnClick()
    {
        if (TakeClickLatch(*coordinator)) Open(*coordinator, 1);
    }

    void how2play_cancel_button_mainmenu_script::OnClick()
    {
        if (TakeClickLatch(*coordinator)) Close(*coordinator, 1);
    }

    void how2play_button_game_script::OnClick() { Open(*coordinator, 2); }
    void how2play_cancel_button_game_script::OnClick() { Close(*coordinator, 2); }
}
