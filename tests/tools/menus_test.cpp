/*
 * Drives the splash, main and pause menus by button clicks, key state and gamepad steps, then
 * checks which button layers show and what became of the pending scene and the running and paused
 * flags. Each test builds one recipe into a world of its own and names buttons by the guid of
 * their script. Click resolves that guid to a shown button's entity, passes it to the menu world
 * and runs a frame, so the state read next is the state after the click. A button has to be
 * showing when it is clicked, so the order of clicks within a test matters.
 */
#include "menus.h"
#include "scripting/how_to_play_scripts.h"
#include "scripting/menu_button_scripts.h"
#include "scripting/mode_scripts.h"
#include "scripting/pause_menu_scripts.h"
#include "scripting/settings_scripts.h"
#include "systems/menu_world.h"
#include "world_builder.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace
{
    using namespace corvane;
    using menu_test::menu_world;

    // The menu scenes as the builder makes them, run by the UI system and the game's scripts.
    struct menu_scene : ::testing::Test
    {
        // A new world for every test: gtest constructs the fixture afresh for each TEST_F, so no
        // selection, pause or pending scene carries over.
        menu_world m;

        void Build(void (*recipe)(authoring::world_builder&))
        {
            authoring::world_builder build(*m.world);
            recipe(build);
            // One frame runs before the test looks, so the systems have seen the new entities by
            // the first check.
            m.Frame();
        }

        // Every button the scene has, with its entity.
        std::vector<std::pair<u32, button*>> Buttons()
        {
            // The pointers lead straight into the pools' component storage, so callers fetch the
            // list again after each click or frame and don't keep it.
            std::vector<std::pair<u32, button*>> found;
            for (const auto& archetype : m.world->archetype_manager.Archetypes())
            {
                auto& pool = archetype->Pool(0);
                // An archetype without a button column is skipped, since GetComponent below is
                // called on every row left.
                if (pool.FindColumn(button::typedef_v.guid) < 0) continue;
                for (u32 row = 0; row < pool.RowCount(); ++row)
                    found.emplace_back(pool.EntityAt(row).GlobalIndex, &pool.GetComponent<button>(row));
            }
            return found;
        }

        // The shown button with this script.
        u32 Shown(u64 script)
        {
            // The same script may sit on several buttons; the first active one found is taken, and
            // hidden ones don't count.
            for (const auto& [entity, b] : Buttons())
                if (b->ScriptGuid == script && b->ActiveStatus) return entity;
            // ADD_FAILURE records the miss but does not stop the test, so Click carries on with
            // entity 0 and later checks may fail as a consequence. The first failure reported is
            // the one to read.
            ADD_FAILURE() << "no shown button runs script " << std::hex << script;
            return 0;
        }

        void Click(u64 script)
        {
            m.Click(Shown(script));
            m.Frame();
        }

        // The gamepad reaches every shown button that does something, through 1, 2, 3 ...
        // with no gap and no index used twice.
        void ExpectNavigableInOrder()
        {
            std::map<i32, int> uses;
            for (const auto& [entity, b] : Buttons())
            {
                // Hidden buttons and those on layer 0 take no part in navigation, so their indices
                // may repeat or leave gaps.
                if (!b->ActiveStatus || b->LayerGrouping == 0) continue;
                // A button with no script may keep index 0, but if it has a positive index it is
                // still counted below.
                if (b->ScriptGuid != 0) EXPECT_GT(b->ButtonIndex, 0) << "a shown button the gamepad cannot reach, layer " << b->LayerGrouping;
                if (b->ButtonIndex > 0) ++uses[b->ButtonIndex];
            }
            i32 expected = 1;
            // The map walks its keys in ascending order, so the nth distinct index must equal n.
            // Indices 1, 2, 4 fail at the third, where 3 is expected; 1, 2, 2 pass that check but
            // give index 2 a count of 2. With no indexed button shown the loop passes without
            // checking anything.
            for (const auto& [index, count] : uses)
            {
                EXPECT_EQ(index, expected++);
                EXPECT_EQ(count, 1) << "index " << index;
            }
        }
    };

    TEST_F(menu_scene, SplashLeavesForTheMainMenuOnEnter)
    {
        Build(authoring::BuildSplash);
        // Five frames without a key show that the splash does not move on in that time by itself.
        m.Frame(5);
        EXPECT_EQ(m.world->pending_scene, "");
        m.world->input_manager.keyboard->current[257] = 1;
        m.Frame();
        EXPECT_EQ(m.world->pending_scene, "MainMenu");
    }

    TEST_F(menu_scene, MainMenuOpensOnItsSixButtonsWithTheCursorShown)
    {
        Build(authoring::BuildMainMenu);
        EXPECT_EQ(m.ShownLayers(), (std::set<i32>{1}));
        ExpectNavigableInOrder();
        // Together with the gapless check above, a largest index of 6 means exactly six buttons
        // can be reached.
        EXPECT_EQ(m.ui->largest_index, 6u);
        EXPECT_TRUE(m.world->cursor_visible);
        EXPECT_TRUE(m.ui->menu_navigation);
    }

    TEST_F(menu_scene, SettingsWindowOpensWithItsBarsAndSwitchesAndCloses)
    {
        Build(authoring::BuildMainMenu);
        Click(script::settings_button_mainmenu_script::typedef_v.guid);
        EXPECT_EQ(m.ShownLayers(), (std::set<i32>{15, 16, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29}));
        ExpectNavigableInOrder();

        Click(script::gamma_disable_button_mainmenu_script::typedef_v.guid);
        // From here on only single layers are checked: 17, absent from the set above, comes in,
        // and 24, present there, goes out.
        EXPECT_TRUE(m.ShownLayers().contains(17));
        ExpectNavigableInOrder();
        Click(script::volume_decrease_button_mainmenu_script::typedef_v.guid);
        EXPECT_FALSE(m.ShownLayers().contains(24));

        Click(script::settings_close_button_mainmenu_script::typedef_v.guid);
        EXPECT_EQ(m.ShownLayers(), (std::set<i32>{1}));
    }

    TEST_F(menu_scene, HowToPlayTurnsThroughItsSevenPagesAndCloses)
    {
        Build(authoring::BuildMainMenu);
        Click(script::how2play_button_mainmenu_script::typedef_v.guid);
        EXPECT_EQ(m.ShownLayers(), (std::set<i32>{6, 7}));
        ExpectNavigableInOrder();
        const u64 next[] = {
            script::page1_how2play_next_button_mainmenu_script::typedef_v.guid, script::page2_how2play_next_button_mainmenu_script::typedef_v.guid,
            script::page3_how2play_next_button_mainmenu_script::typedef_v.guid, script::page4_how2play_next_button_mainmenu_script::typedef_v.guid,
            script::page5_how2play_next_button_mainmenu_script::typedef_v.guid, script::page6_how2play_next_button_mainmenu_script::typedef_v.guid,
            script::page7_how2play_next_button_mainmenu_script::typedef_v.guid,
        };
        for (i32 page = 1; page <= 7; ++page)
        {
            Click(next[page - 1]);
            // Page p shows on layer 6 + p, beside the window's own layer 6. After page 1 the sum
            // is 6 + 1 + 1 = 8; after page 7 the remainder is 0, giving layer 7, page 1 again.
            EXPECT_EQ(m.ShownLayers(), (std::set<i32>{6, 6 + page % 7 + 1})) << "after page " << page;
        }
        // The loop ended on page 1, so its previous button is showing; it wraps back to page 7 on
        // layer 13.
        Click(script::page1_how2play_prev_button_mainmenu_script::typedef_v.guid);
        EXPECT_EQ(m.ShownLayers(), (std::set<i32>{6, 13}));
        Click(script::how2play_cancel_button_mainmenu_script::typedef_v.guid);
        EXPECT_EQ(m.ShownLayers(), (std::set<i32>{1}));
    }

    TEST_F(menu_scene, QuitAsksFirst)
    {
        Build(authoring::BuildMainMenu);
        Click(script::quitwindow_button_mainmenu_script::typedef_v.guid);
        EXPECT_EQ(m.ShownLayers(), (std::set<i32>{5}));
        ExpectNavigableInOrder();
        Click(script::quitcancel_button_mainmenu_script::typedef_v.guid);
        EXPECT_EQ(m.ShownLayers(), (std::set<i32>{1}));
        EXPECT_TRUE(m.world->running);
        // The window has to be opened again, because cancelling hid the button that confirms.
        Click(script::quitwindow_button_mainmenu_script::typedef_v.guid);
        Click(script::quit_button_script::typedef_v.guid);
        EXPECT_FALSE(m.world->running);
    }

    TEST_F(menu_scene, TheGamepadWalksTheMainButtonsTopToBottomAndStarts)
    {
        Build(authoring::BuildMainMenu);
        // Starts above any button so the first comparison passes; y grows upwards, so each later
        // step must land on a smaller y.
        f32 previous_y = 1e9f;
        for (int step = 0; step < 6; ++step)
        {
            m.ui->SelectNextButton();
            m.Frame();
            int hovered = 0;
            for (const auto& [entity, b] : Buttons())
            {
                if (b->ButtonState != 1) continue;
                ++hovered;
                EXPECT_EQ(static_cast<u64>(b->ButtonIndex), m.ui->gamepad_selection);
                EXPECT_LT(m.Get<transform>(entity).Position.y, previous_y);
                previous_y = m.Get<transform>(entity).Position.y;
            }
            // Without this count, a step that hovered nothing would skip the checks inside the
            // loop and pass.
            EXPECT_EQ(hovered, 1);
        }
        // The seventh step wraps from 6 to 1, and the click that follows acts on that first
        // button.
        m.ui->SelectNextButton();
        EXPECT_EQ(m.ui->gamepad_selection, 1u);
        m.ui->ClickSelectedButton();
        EXPECT_EQ(m.world->pending_scene, "Cutscene_First");
    }

    TEST_F(menu_scene, ALevelsPauseMenuOpensOnEscapeAndEachWindowGoesBack)
    {
        Build(authoring::AddPauseMenu);
        EXPECT_EQ(m.ShownLayers(), (std::set<i32>{1}));
        ExpectNavigableInOrder();

        m.world->input_manager.keyboard->current[256] = 1;
        m.Frame();
        // Marks the key as already down in the frame before, so the frames run by later clicks see
        // it held and not newly pressed.
        m.world->input_manager.keyboard->previous[256] = 1;
        EXPECT_TRUE(m.world->paused);
        EXPECT_EQ(m.ShownLayers(), (std::set<i32>{2}));
        ExpectNavigableInOrder();

        const struct
        {
            u64 open;
            i32 layer;
            u64 cancel;
        } windows[] = {
            {script::restartcheckpoint_window_button_game_script::typedef_v.guid, 14, script::restartcheckpoint_cancel_button_game_script::typedef_v.guid},
            {script::restartlevel_window_button_game_script::typedef_v.guid, 3, script::restartlevel_cancel_button_game_script::typedef_v.guid},
            {script::returnmainmenu_window_button_game_script::typedef_v.guid, 4, script::returnmainmenu_cancel_button_game_script::typedef_v.guid},
            {script::quitwindow_button_game_script::typedef_v.guid, 5, script::quitcancel_button_game_script::typedef_v.guid},
            {script::how2play_button_game_script::typedef_v.guid, 6, script::how2play_cancel_button_game_script::typedef_v.guid},
        };
        // Cancelling has to bring back layer 2 alone, since the next window's open button is
        // clicked from there.
        for (const auto& window : windows)
        {
            Click(window.open);
            EXPECT_TRUE(m.ShownLayers().contains(window.layer)) << window.layer;
            EXPECT_FALSE(m.ShownLayers().contains(2));
            ExpectNavigableInOrder();
            Click(window.cancel);
            EXPECT_EQ(m.ShownLayers(), (std::set<i32>{2})) << window.layer;
        }

        // Confirming, unlike cancelling, ends the pause as well and leaves only layer 1, where the
        // pause button clicked next is found.
        Click(script::restartcheckpoint_window_button_game_script::typedef_v.guid);
        Click(script::restartcheckpoint_button_script::typedef_v.guid);
        EXPECT_FALSE(m.world->paused);
        EXPECT_EQ(m.ShownLayers(), (std::set<i32>{1}));

        Click(script::pauseenable_button_game_script::typedef_v.guid);
        EXPECT_TRUE(m.world->paused);
        Click(script::pausecancel_button_game_script::typedef_v.guid);
        EXPECT_FALSE(m.world->paused);
        EXPECT_EQ(m.ShownLayers(), (std::set<i32>{1}));
    }
}
