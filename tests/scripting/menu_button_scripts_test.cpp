/*
 * Clicks menu buttons in a simulated menu world and compares the state afterwards with what each
 * script should leave behind. A test puts markers on the layers it watches, adds buttons bound to
 * a script guid, clicks, then reads back the shown layers, pending scene, paused flag, sounds or
 * settings values. Scripts that can be judged by one click share a table of cases, while page
 * turning, quitting, the click latch, stepped settings and competing scene requests have tests of
 * their own. Markers and starting values have to be in place before the click, since the outcome
 * is judged against them.
 */
#include "scripting/how_to_play_scripts.h"
#include "scripting/menu_button_scripts.h"
#include "scripting/pause_menu_scripts.h"
#include "scripting/settings_scripts.h"
#include "systems/menu_world.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>

namespace
{
    using namespace corvane::script;
    using menu_test::menu_world;

    // Picks which of the two sound queries must answer true after the click; the other must then
    // answer false.
    enum class click_sound { by_tag, by_name };

    // One button script clicked once through the UI: the layers shown before and after, the
    // scene it asks for, the paused flag before and after, and how its click sound is found.
    struct script_case
    {
        // Ends up in the generated test name, so it must be unique in the table and use only
        // letters, digits and underscores.
        const char* label;
        u64 script;
        std::set<i32> before;
        std::set<i32> after;
        // The defaulted fields come last and rows are filled by position, so a row that sets only
        // the sound still has to spell out the scene and both paused flags.
        const char* scene = "";
        bool paused_before = false;
        bool paused_after = false;
        click_sound sound = click_sound::by_tag;
    };

    // GoogleTest finds this by argument-dependent lookup when it prints a parameter, so a failing
    // case shows its label instead of a dump of raw bytes.
    std::ostream& operator<<(std::ostream& out, const script_case& c) { return out << c.label; }

    // Must stay above the case table: objects in one file are initialised in order of definition,
    // and the settings row copies this set while the table is being built.
    const std::set<i32> volume_bar = {20, 21, 22, 23, 24};

    // Takes the first set by value and inserts into that copy, so neither operand changes and
    // shared layers appear once. {15, 16, 19} joined with the volume bar gives eight layers, and
    // adding 25 to 29 gives thirteen.
    std::set<i32> Union(std::set<i32> a, const std::set<i32>& b)
    {
        a.insert(b.begin(), b.end());
        return a;
    }

    // Rows with equal before and after sets check that the script leaves the layers alone. Closing
    // rows start from states beyond the simplest one: how-to-play closes from {6, 10}, which is
    // page 4, and the checkpoint restart must clear both 2 and 14. The settings row relies on the
    // world starting at full volume and full sensitivity, which light all ten bar segments.
    const script_case cases[] = {
        // Main menu.
        {"LevelSelect", levelselect_button_mainmenu_script::typedef_v.guid, {1}, {1}, "LevelSelect"},
        {"Credits", credits_button_mainmenu_script::typedef_v.guid, {1}, {1}, "Credits"},
        {"HowToPlayOpens", how2play_button_mainmenu_script::typedef_v.guid, {1}, {6, 7}},
        {"HowToPlayClosesFromAnyPage", how2play_cancel_button_mainmenu_script::typedef_v.guid, {6, 10}, {1}, "", false, false, click_sound::by_name},
        {"QuitWindowOpens", quitwindow_button_mainmenu_script::typedef_v.guid, {1}, {5}},
        {"QuitWindowCancels", quitcancel_button_mainmenu_script::typedef_v.guid, {5}, {1}},
        {"SettingsOpenAtStartValues", settings_button_mainmenu_script::typedef_v.guid, {1},
         Union(Union({15, 16, 19}, volume_bar), {25, 26, 27, 28, 29})},
        {"SettingsClose", settings_close_button_mainmenu_script::typedef_v.guid, {15, 16, 19, 20, 21, 25, 26}, {1}},
        {"GammaOn", gamma_enable_button_mainmenu_script::typedef_v.guid, {15, 17}, {15, 16}},
        {"GammaOff", gamma_disable_button_mainmenu_script::typedef_v.guid, {15, 16}, {15, 17}},
        // Without a window the mode cannot change, but the buttons still name the one asked for.
        {"FullScreenOn", fullscreen_enable_button_mainmenu_script::typedef_v.guid, {15, 19}, {15, 18}},
        {"FullScreenOff", fullscreen_disable_button_mainmenu_script::typedef_v.guid, {15, 18}, {15, 19}},
        // Pause menu.
        {"Pause", pauseenable_button_game_script::typedef_v.guid, {1}, {2}, "", false, true},
        {"Resume", pausecancel_button_game_script::typedef_v.guid, {2}, {1}, "", true, false},
        {"QuitWindowInGame", quitwindow_button_game_script::typedef_v.guid, {2}, {5}, "", true, true},
        {"QuitCancelInGame", quitcancel_button_game_script::typedef_v.guid, {5}, {2}, "", true, true},
        {"ReturnWindow", returnmainmenu_window_button_game_script::typedef_v.guid, {2}, {4}, "", true, true},
        {"ReturnCancel", returnmainmenu_cancel_button_game_script::typedef_v.guid, {4}, {2}, "", true, true},
        {"HowToPlayInGame", how2play_button_game_script::typedef_v.guid, {2}, {6, 7}, "", true, true},
        {"HowToPlayCancelInGame", how2play_cancel_button_game_script::typedef_v.guid, {6, 13}, {2}, "", true, true, click_sound::by_name},
        {"RestartLevelWindow", restartlevel_window_button_game_script::typedef_v.guid, {2}, {3}, "", true, true},
        {"RestartLevelCancel", restartlevel_cancel_button_game_script::typedef_v.guid, {3}, {2}, "", true, true},
        {"RestartLevel", restartlevel_button_script::typedef_v.guid, {3}, {3}, "Reload", true, false},
        {"RestartCheckpointWindow", restartcheckpoint_window_button_game_script::typedef_v.guid, {2}, {14}, "", true, true},
        {"RestartCheckpointCancel", restartcheckpoint_cancel_button_game_script::typedef_v.guid, {14}, {2}, "", true, true},
        // The level goes on, so its in-game buttons come back.
        {"RestartCheckpoint", restartcheckpoint_button_script::typedef_v.guid, {2, 14}, {1}, "", true, false},
        {"ReturnToMainMenu", mainmenu_button_script::typedef_v.guid, {4}, {4}, "MainMenu", true, false},
        // Scene flow.
        {"StartGame", startgame_button_script::typedef_v.guid, {1}, {1}, "Cutscene_First"},
        {"StartLevel1", startlevel1_button_script::typedef_v.guid, {}, {}, "LoadingOne"},
        {"StartLevel2", startlevel2_button_script::typedef_v.guid, {}, {}, "LoadingTwo"},
        {"StartLevel3", startlevel3_button_script::typedef_v.guid, {}, {}, "LoadingThree"},
        {"NextLevel1", nextlevel_level1_button_script::typedef_v.guid, {}, {}, "LoadingTwo"},
        {"NextLevel2", nextlevel_level2_button_script::typedef_v.guid, {}, {}, "Cutscene_Second"},
        {"NextLevel3", nextlevel_level3_button_script::typedef_v.guid, {}, {}, "Cutscene_Third"},
        {"CutsceneMid", startcutscene_mid_button_script::typedef_v.guid, {}, {}, "Cutscene_Second"},
        {"CutsceneLast", startcutscene_last_button_script::typedef_v.guid, {}, {}, "Cutscene_Last"},
    };

    // GoogleTest constructs a new fixture for every case, so layers, flags and scene requests from
    // one row cannot reach the next.
    class button_script : public ::testing::TestWithParam<script_case>
    {
    protected:
        menu_world m;
    };

    TEST_P(button_script, ClickSwitchesLayersRequestsSceneAndPlaysClick)
    {
        const script_case& c = GetParam();
        // Covers layers 1 to 29, not just those the row names, so a script that shows an unrelated
        // layer also fails.
        m.LayerMarkers(1, 29, c.before);
        m.world->paused = c.paused_before;
        // The clicked button sits on layer 0, which no script switches.
        const u32 clicked = m.Button({.layer = 0, .script = c.script, .x = 0.0f, .y = 0.0f});
        // Stops the case if the setup is already wrong; otherwise a row whose before and after
        // sets are equal could not tell a bad start from a bad click.
        ASSERT_EQ(m.ShownLayers(), c.before);

        m.Click(clicked);

        EXPECT_EQ(m.ShownLayers(), c.after);
        EXPECT_EQ(m.world->pending_scene, c.scene);
        EXPECT_EQ(m.world->paused, c.paused_after);
        // True only when the click turns pausing on. Resume expects a hidden cursor, and so do
        // rows that stay paused, such as {2} to {5}, because the setup writes the paused flag
        // directly without showing the cursor.
        EXPECT_EQ(m.world->cursor_visible, c.paused_after != c.paused_before ? c.paused_after : false);
        EXPECT_EQ(m.TakeClickSound(), c.sound == click_sound::by_tag);
        EXPECT_EQ(m.TakeClickSoundByName(), c.sound == click_sound::by_name);
        // No script in the table may end the main loop; the one that does is tested separately.
        EXPECT_TRUE(m.world->running);
    }

    INSTANTIATE_TEST_SUITE_P(Table, button_script, ::testing::ValuesIn(cases), [](const auto& info) { return std::string(info.param.label); });

    // Page n is layer 6 + n; both directions wrap around the seven pages.
    struct page_case
    {
        u64 script;
        i32 from;
        i32 to;
    };

    TEST(how_to_play_pages, EachPageButtonTurnsToItsNeighbourAndWraps)
    {
        const page_case pages[] = {
            {page1_how2play_next_button_mainmenu_script::typedef_v.guid, 1, 2}, {page1_how2play_prev_button_mainmenu_script::typedef_v.guid, 1, 7},
            {page2_how2play_next_button_mainmenu_script::typedef_v.guid, 2, 3}, {page2_how2play_prev_button_mainmenu_script::typedef_v.guid, 2, 1},
            {page3_how2play_next_button_mainmenu_script::typedef_v.guid, 3, 4}, {page3_how2play_prev_button_mainmenu_script::typedef_v.guid, 3, 2},
            {page4_how2play_next_button_mainmenu_script::typedef_v.guid, 4, 5}, {page4_how2play_prev_button_mainmenu_script::typedef_v.guid, 4, 3},
            {page5_how2play_next_button_mainmenu_script::typedef_v.guid, 5, 6}, {page5_how2play_prev_button_mainmenu_script::typedef_v.guid, 5, 4},
            {page6_how2play_next_button_mainmenu_script::typedef_v.guid, 6, 7}, {page6_how2play_prev_button_mainmenu_script::typedef_v.guid, 6, 5},
            {page7_how2play_next_button_mainmenu_script::typedef_v.guid, 7, 1}, {page7_how2play_prev_button_mainmenu_script::typedef_v.guid, 7, 6},
        };
        for (const page_case& page : pages)
        {
            // A new world for each row, so the page left open by one turn is not still showing at
            // the next.
            menu_world m;
            // Layers 1 to 13 take in the window layer 6 and all page layers, 7 to 13.
            m.LayerMarkers(1, 13, {6, 6 + page.from});
            const u32 clicked = m.Button({.layer = 0, .script = page.script, .x = 0.0f, .y = 0.0f});
            m.Click(clicked);
            // Layer 6 has to stay while exactly one page layer is swapped. Next on page 7 goes
            // from {6, 13} to {6, 7}, and previous on page 1 goes the other way.
            EXPECT_EQ(m.ShownLayers(), (std::set<i32>{6, 6 + page.to})) << "page " << page.from << " to " << page.to;
            EXPECT_TRUE(m.TakeClickSound());
        }
    }

    TEST(quit_button, EndsTheMainLoop)
    {
        menu_world m;
        m.Click(m.Button({.layer = 5, .script = quit_button_script::typedef_v.guid, .x = 0.0f, .y = 0.0f}));
        EXPECT_FALSE(m.world->running);
        EXPECT_TRUE(m.TakeClickSound());
    }

    // One release over two latch-using buttons: the first acts, the second does nothing, not
    // even its sound; a button without the latch acts all the same. The next frame frees it.
    TEST(click_latch, OneReleaseActsOnceThroughLatchedButtons)
    {
        menu_world m;
        m.LayerMarkers(1, 5, {1});
        // Overlapping quads: x = 50 is on all three, x = 150 on the quit button alone.
        m.Button({.layer = 0, .script = quitwindow_button_mainmenu_script::typedef_v.guid, .x = 0.0f, .y = 0.0f});
        // The positions matter: x = 50 and x = 150 are both 50 away from this button, while x =
        // 150 is 110 from the credits button and 150 from the first. Moving a button must keep the
        // overlap at 50 and leave 150 to this one.
        m.Button({.layer = 0, .script = quit_button_script::typedef_v.guid, .x = 100.0f, .y = 0.0f});
        m.Button({.layer = 0, .script = credits_button_mainmenu_script::typedef_v.guid, .x = 40.0f, .y = 0.0f});

        m.PointAt(50.0f, 0.0f);
        // Released without a frame after it, so the next release still falls in the same frame and
        // meets the same latch.
        m.Release();
        EXPECT_EQ(m.ShownLayers(), (std::set<i32>{5}));
        EXPECT_TRUE(m.world->running) << "the quit button came second and found the latch taken";
        EXPECT_EQ(m.world->pending_scene, "Credits");

        m.Release();
        EXPECT_TRUE(m.world->running) << "the latch holds for the whole frame";

        m.Frame();
        // The pointer has to move off the shared spot. At x = 50 the first button would take the
        // freed latch again and the quit button would still do nothing.
        m.PointAt(150.0f, 0.0f);
        m.Release();
        EXPECT_FALSE(m.world->running) << "the frame end released the latch";
    }

    TEST(scene_request, APendingRequestIsNotReplacedButTheClickStillSounds)
    {
        menu_world m;
        const u32 credits = m.Button({.layer = 0, .script = credits_button_mainmenu_script::typedef_v.guid, .x = 0.0f, .y = 0.0f});
        // Made before the click, so the script's own request for Credits arrives second.
        m.world->RequestSceneChange("LevelSelect");
        m.Click(credits);
        EXPECT_EQ(m.world->pending_scene, "LevelSelect");
        EXPECT_TRUE(m.TakeClickSound());
    }

    // The settings bars: the volume in its own steps, clamped at both ends; the bar shows one
    // segment per started fifth of the maximum.
    TEST(volume_buttons, StepDownToSilenceAndBackUpToTheMaximum)
    {
        menu_world m;
        // The two buttons stand 800 apart so that a click on one does not also land on the other.
        const u32 down = m.Button({.layer = 0, .script = volume_decrease_button_mainmenu_script::typedef_v.guid, .x = -400.0f, .y = 0.0f});
        const u32 up = m.Button({.layer = 0, .script = volume_increase_button_mainmenu_script::typedef_v.guid, .x = 400.0f, .y = 0.0f});
        m.LayerMarkers(20, 24, volume_bar);
        // Counting all shown layers works because only the bar has markers here. The two buttons
        // on layer 0 must not count, as the row for silence expects zero.
        auto segments = [&] { return m.ShownLayers().size(); };

        // Starts from the maximum of 0.1 and drops 0.02 a click, one fifth each time. The repeated
        // last row clicks once more at the limit to check the clamp.
        const std::pair<f32, std::size_t> going_down[] = {{0.08f, 4}, {0.06f, 3}, {0.04f, 2}, {0.02f, 1}, {0.0f, 0}, {0.0f, 0}};
        for (const auto& [volume, shown] : going_down)
        {
            m.Click(down);
            EXPECT_NEAR(m.sounds->master_volume, volume, 1e-6f);
            // The tolerance above would accept a value slightly below zero, so the lower bound is
            // checked exactly.
            EXPECT_GE(m.sounds->master_volume, 0.0f);
            // Also sensitive to rounding: a volume a hair above 0.04 has started its third fifth,
            // yet two segments are expected.
            EXPECT_EQ(segments(), shown) << "at volume " << volume;
            EXPECT_TRUE(m.TakeClickSound());
        }
        // Carries on in the same world from silence, so the steps up begin where the steps down
        // ended.
        const std::pair<f32, std::size_t> going_up[] = {{0.02f, 1}, {0.04f, 2}, {0.06f, 3}, {0.08f, 4}, {0.1f, 5}, {0.1f, 5}};
        for (const auto& [volume, shown] : going_up)
        {
            m.Click(up);
            EXPECT_NEAR(m.sounds->master_volume, volume, 1e-6f);
            EXPECT_LE(m.sounds->master_volume, m.sounds->maximum_volume);
            EXPECT_EQ(segments(), shown) << "at volume " << volume;
        }
    }

    // The sensitivity moves in whole fifths between 0.2 and 1: repeated presses never leave
    // it nearly zero, where the camera would stop turning.
    TEST(sensitivity_buttons, StepBetweenOneFifthAndOneWithoutDrift)
    {
        menu_world m;
        const u32 down = m.Button({.layer = 0, .script = mousesens_decrease_button_mainmenu_script::typedef_v.guid, .x = -400.0f, .y = 0.0f});
        const u32 up = m.Button({.layer = 0, .script = mousesens_increase_button_mainmenu_script::typedef_v.guid, .x = 400.0f, .y = 0.0f});
        // All five segments start lit to match the starting sensitivity of 1.
        m.LayerMarkers(25, 29, {25, 26, 27, 28, 29});
        auto segments = [&] { return m.ShownLayers().size(); };

        // Three presses at the floor must all leave 0.2 and one segment, so unlike the volume this
        // bar never empties.
        const std::pair<f32, std::size_t> going_down[] = {{0.8f, 4}, {0.6f, 3}, {0.4f, 2}, {0.2f, 1}, {0.2f, 1}, {0.2f, 1}};
        for (const auto& [sensitivity, shown] : going_down)
        {
            m.Click(down);
            // Allows only a few units in the last place, so error building up over repeated steps
            // would show here.
            EXPECT_FLOAT_EQ(m.world->mouse_sensitivity, sensitivity);
            EXPECT_EQ(segments(), shown) << "at sensitivity " << sensitivity;
        }
        const std::pair<f32, std::size_t> going_up[] = {{0.4f, 2}, {0.6f, 3}, {0.8f, 4}, {1.0f, 5}, {1.0f, 5}};
        for (const auto& [sensitivity, shown] : going_up)
        {
            m.Click(up);
            EXPECT_FLOAT_EQ(m.world->mouse_sensitivity, sensitivity);
            EXPECT_EQ(segments(), shown) << "at sensitivity " << sensitivity;
        }
    }

    TEST(settings_window, OpensWithTheBarsOfTheCurrentValuesAndClosesEverything)
    {
        menu_world m;
        m.LayerMarkers(1, 29, {1});
        const u32 open = m.Button({.layer = 0, .script = settings_button_mainmenu_script::typedef_v.guid, .x = -400.0f, .y = 0.0f});
        const u32 close = m.Button({.layer = 0, .script = settings_close_button_mainmenu_script::typedef_v.guid, .x = 400.0f, .y = 0.0f});
        // Lies between two volume steps on purpose of the check: 0.03 is one and a half fifths of
        // 0.1, so the started second fifth lights layers 20 and 21. The sensitivity of 0.4 is
        // exactly two fifths and lights 25 and 26. Both are set before the window opens, as
        // opening draws the bars.
        m.sounds->master_volume = 0.03f;
        m.world->mouse_sensitivity = 0.4f;

        m.Click(open);
        EXPECT_EQ(m.ShownLayers(), (std::set<i32>{15, 16, 19, 20, 21, 25, 26}));
        // Closes the state that opening really produced, where the table row closes markers set by
        // hand.
        m.Click(close);
        EXPECT_EQ(m.ShownLayers(), (std::set<i32>{1}));
    }
}
