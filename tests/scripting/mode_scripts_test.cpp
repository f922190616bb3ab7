#include "scripting/menu_button_scripts.h"
#include "scripting/mode_scripts.h"
#include "systems/menu_world.h"

#include <gtest/gtest.h>

#include <ostream>

namespace
{
    using namespace corvane::script;
    using menu_test::menu_world;

    enum class device { key, mouse, gamepad };

    // Sets one key or button as the window left it for this frame: down now, and down or up
    // in the previous frame.
    void Press(menu_world& m, device on, i32 code, bool down_before)
    {
        auto& input = m.world->input_manager;
        auto set = [&](auto& states) {
            states.current[code] = 1;
            states.previous[code] = down_before ? 1 : 0;
        };
        switch (on)
        {
        case device::key: set(*input.keyboard); break;
        case device::mouse: set(*input.mouse); break;
        case device::gamepad: set(*input.gamepad); break;
        }
    }

    // What the input manager does at the start of the next frame: this frame becomes the past.
    void NextInputFrame(menu_world& m)
    {
        auto& input = m.world->input_manager;
        input.keyboard->previous = input.keyboard->current;
        input.mouse->previous = input.mouse->current;
        input.gamepad->previous = input.gamepad->current;
    }

    struct splash_case
    {
        const char* label;
        device on;
        i32 code;
        bool down_before;
        bool leaves;
    };

    std::ostream& operator<<(std::ostream& out, const splash_case& c) { return out << c.label; }

    // Keys and mouse buttons leave in the frame they go down; gamepad buttons once held.
    const splash_case splash_cases[] = {
        {"Escape", device::key, 256, false, true},
        {"Enter", device::key, 257, false, true},
        {"Tab", device::key, 258, false, true},
        {"Space", device::key, 32, false, true},
        {"OtherKey", device::key, 65, false, false},
        {"EscapeAlreadyHeld", device::key, 256, true, false},
        {"LeftClick", device::mouse, 0, false, true},
        {"RightClick", device::mouse, 1, false, true},
        {"MiddleClick", device::mouse, 2, false, false},
        {"StartHeld", device::gamepad, 7, true, true},
        {"AHeld", device::gamepad, 0, true, true},
        {"BHeld", device::gamepad, 1, true, true},
        {"StartFirstFrame", device::gamepad, 7, false, false},
        {"YHeld", device::gamepad, 3, true, false},
    };

    class splash_screen : public ::testing::TestWithParam<splash_case>
    {
    protected:
        menu_world m;
    };

    TEST_P(splash_screen, LeavesForTheMainMenuOnlyOnItsInputs)
    {
        const splash_case& c = GetParam();
        m.Button({.layer = 0, .script = splashscreen_mode_script::typedef_v.guid});
        m.Frame();
        ASSERT_EQ(m.world->pending_scene, "");

        Press(m, c.on, c.code, c.down_before);
        m.Frame();
        EXPECT_EQ(m.world->pending_scene, c.leaves ? "MainMenu" : "");
        EXPECT_FALSE(m.TakeClickSound());
    }

    INSTANTIATE_TEST_SUITE_P(Table, splash_screen, ::testing::ValuesIn(splash_cases), [](const auto& info) { return std::string(info.param.label); });

    struct game_mode : ::testing::Test
    {
        menu_world m;
        u32 mode = 0;

        void SetUp() override
        {
            m.LayerMarkers(1, 14, {1});
            mode = m.Button({.layer = 0, .script = game_mode_script::typedef_v.guid});
            m.Frame();
        }

        void PressEscape()
        {
            Press(m, device::key, 256, false);
            m.Frame();
            NextInputFrame(m);
        }
    };

    TEST_F(game_mode, EscapePausesThenResumesClosingEveryPauseWindow)
    {
        EXPECT_FALSE(m.ui->menu_navigation) << "no gamepad navigation while the level runs";

        PressEscape();
        EXPECT_TRUE(m.world->paused);
        EXPECT_TRUE(m.world->cursor_visible);
        EXPECT_EQ(m.ShownLayers(), (std::set<i32>{2}));
        EXPECT_TRUE(m.ui->menu_navigation);
        EXPECT_TRUE(m.TakeClickSound());

        m.Frame();
        EXPECT_TRUE(m.world->paused) << "a key held down does not toggle again";

        // The pause menu opened its windows: quit, a how-to-play page and the checkpoint one.
        for (const i32 layer : {2}) m.ui->SetLayerActive(layer, false);
        for (const i32 layer : {5, 6, 9, 14}) m.ui->SetLayerActive(layer, true);
        PressEscape();
        EXPECT_FALSE(m.world->paused);
        EXPECT_FALSE(m.world->cursor_visible);
        EXPECT_EQ(m.ShownLayers(), (std::set<i32>{1}));
        EXPECT_FALSE(m.ui->menu_navigation);
        EXPECT_TRUE(m.TakeClickSound());
    }

    TEST_F(game_mode, HoldingStartPausesOnce)
    {
        Press(m, device::gamepad, 7, false);
        m.Frame();
        EXPECT_TRUE(m.world->paused);
        NextInputFrame(m);
        m.Frame(10);
        EXPECT_TRUE(m.world->paused);

        m.world->input_manager.gamepad->current[7] = 0;
        m.Frame();
        NextInputFrame(m);
        Press(m, device::gamepad, 7, false);
        m.Frame();
        EXPECT_FALSE(m.world->paused);
    }

    TEST_F(game_mode, LosingFocusPausesEvenWhenAlreadyPaused)
    {
        m.world->focus_pause_request = true;
        m.Frame();
        EXPECT_TRUE(m.world->paused);
        EXPECT_FALSE(m.world->focus_pause_request);
        EXPECT_EQ(m.ShownLayers(), (std::set<i32>{2}));
        EXPECT_TRUE(m.TakeClickSound());

        // Paused with a window open: the pause branch runs again, the game stays paused.
        m.ui->SetLayerActive(1, true);
        m.world->focus_pause_request = true;
        m.Frame();
        EXPECT_TRUE(m.world->paused);
        EXPECT_EQ(m.ShownLayers(), (std::set<i32>{2}));
        EXPECT_TRUE(m.TakeClickSound());
    }

    TEST_F(game_mode, NoToggleWhileTheCursorRestsOnTheModeButton)
    {
        m.PointAt(mode);
        Press(m, device::key, 256, false);
        m.Frame();
        EXPECT_FALSE(m.world->paused);
    }

    // The goal brings the next-level button up from below the frame; from then on the game
    // stays paused under the win screen, with the button in reach of mouse and gamepad.
    TEST_F(game_mode, TheNextLevelButtonInViewHoldsTheGamePaused)
    {
        m.Button({.layer = 1, .index = 1});
        const u32 next = m.Button({.layer = 1, .script = nextlevel_level2_button_script::typedef_v.guid, .index = 2, .x = 0, .y = -4000});
        m.Frame();
        EXPECT_FALSE(m.world->paused) << "below the frame, the level goes on";

        m.Get<transform>(next).Position = {0, -330, 2.6f};
        m.Frame();
        EXPECT_TRUE(m.world->paused);
        EXPECT_TRUE(m.world->cursor_visible);
        EXPECT_TRUE(m.ui->menu_navigation);
        EXPECT_EQ(m.ui->largest_index, 2u);
        EXPECT_EQ(m.ShownLayers(), (std::set<i32>{1})) << "no pause menu over the win screen";

        for (int press = 0; press < 3; ++press) PressEscape();
        Press(m, device::gamepad, 7, false);
        m.Frame();
        NextInputFrame(m);
        m.world->focus_pause_request = true;
        m.Frame();
        EXPECT_TRUE(m.world->paused) << "neither the pause key, Start nor focus resume it";
        EXPECT_FALSE(m.world->focus_pause_request);
        EXPECT_EQ(m.ShownLayers(), (std::set<i32>{1}));

        // Resumed by anything else (a button of the pause menu), it pauses again at once.
        m.world->SetPaused(false);
        m.Frame();
        EXPECT_TRUE(m.world->paused);

        // Gone with its layer, the button holds nothing: the toggle works again.
        m.ui->SetLayerActive(1, false);
        m.world->SetPaused(false);
        m.Frame();
        EXPECT_FALSE(m.world->paused);
    }

    TEST(mainmenu_mode, ShowsTheCursorAndTurnsNavigationOn)
    {
        menu_world m;
        const u32 mode = m.Button({.layer = 0, .script = mainmenu_mode_script::typedef_v.guid});
        for (const i32 index : {1, 2, 3}) m.Button({.layer = 1, .index = index});
        m.world->cursor_visible = false;

        m.ui->OnUpdate();
        EXPECT_TRUE(m.world->cursor_visible);
        EXPECT_TRUE(m.ui->menu_navigation);
        EXPECT_EQ(m.ui->largest_index, 3u) << "the upkeep counts the buttons before the frame ends";

        // Resting on the mode button the upkeep goes on through its hover.
        m.world->cursor_visible = false;
        m.ui->menu_navigation = false;
        m.PointAt(mode);
        m.ui->OnUpdate();
        EXPECT_TRUE(m.world->cursor_visible);
        EXPECT_TRUE(m.ui->menu_navigation);
    }
}
