#include "app/action_registration.h"
#include "components/interface.h"
#include "ecs/coordinator.h"
#include "platform/input_binding.h"
#include "platform/window_system.h"
#include "scripting/script_interface.h"
#include "scripting/settings_scripts.h"
#include "systems/sound_system.h"
#include "systems/ui_system.h"

#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include "platform/x11_input.h"

#include <chrono>
#include <functional>
#include <memory>
#include <set>
#include <thread>

extern "C" Display* glfwGetX11Display(void);
extern "C" ::Window glfwGetX11Window(GLFWwindow* window);

namespace
{
    using namespace corvane;
    using namespace std::chrono_literals;
    namespace x11 = platform_test::x11;

    // The game's own scenes from the resources tree, in a real window, with the systems the
    // menus need: the window with its input, sound and the UI.
    struct game_window
    {
        std::unique_ptr<coordinator::instance> world = std::make_unique<coordinator::instance>();
        window_system* windows = nullptr;
        ui_system* ui = nullptr;

        game_window()
        {
            world->component_manager.RegisterComponents();
            world->archetype_manager.ThreadFreeList();
            windows = world->system_manager.RegisterSystem<window_system>(*world, world->component_manager);
            world->system_manager.RegisterSystem<sound_system>(*world, world->component_manager);
            ui = world->system_manager.RegisterSystem<ui_system>(*world, world->component_manager);
            world->script_manager.RegisterScripts();
            RegisterInputActions(*world);
            world->scene_manager.ChangeScene({});
        }

        ~game_window()
        {
            world->system_manager.OnTerminate.Fire();
            world->archetype_manager.DestroyAllEntities();
        }

        void Frame()
        {
            world->system_manager.Run();
            world->scene_change_countdown -= world->frame_clock.dt;
            std::this_thread::sleep_for(2ms);
        }

        // Runs frames until the condition holds or the time is up.
        bool FramesUntil(const std::function<bool()>& done, std::chrono::seconds limit = 10s)
        {
            const auto deadline = std::chrono::steady_clock::now() + limit;
            while (!done())
            {
                if (std::chrono::steady_clock::now() > deadline) return false;
                Frame();
            }
            return true;
        }

        std::set<i32> ShownLayers()
        {
            std::set<i32> shown;
            for (const auto& archetype : world->archetype_manager.Archetypes())
            {
                auto& pool = archetype->Pool(0);
                if (pool.FindColumn(button::typedef_v.guid) < 0) continue;
                for (u32 row = 0; row < pool.RowCount(); ++row)
                {
                    const auto& b = pool.GetComponent<button>(row);
                    if (b.ActiveStatus && b.LayerGrouping != 0) shown.insert(b.LayerGrouping);
                }
            }
            return shown;
        }

        // The window pixel of a point of the 1920 x 1080 interface frame.
        void PointAt(f32 x, f32 y)
        {
            int width = 0, height = 0;
            glfwGetWindowSize(windows->window, &width, &height);
            const int px = static_cast<int>(width * 0.5f + x / 960.0f * width * 0.5f);
            const int py = static_cast<int>(height * 0.5f - y / 540.0f * height * 0.5f);
            XWarpPointer(glfwGetX11Display(), 0, glfwGetX11Window(windows->window), 0, 0, 0, 0, px, py);
            XSync(glfwGetX11Display(), False);
        }

        Display* XDisplay() const { return glfwGetX11Display(); }
        ::Window XWindow() const { return glfwGetX11Window(windows->window); }

        // Opens the main menu and clicks Settings, the fourth button from the top (y = 140 -
        // 3 x 100): let go a frame later, or, as a quick click, before the next frame's poll.
        bool ClickSettings(bool within_one_frame)
        {
            world->scene_manager.ChangeScene("MainMenu");
            // The first frame goes full screen; the cursor is read against the size it gets.
            Frame();
            Frame();
            PointAt(0.0f, -160.0f);
            Frame();
            x11::Button(XDisplay(), XWindow(), 1, true);
            if (within_one_frame)
                std::this_thread::sleep_for(150ms);
            else
                Frame();
            x11::Button(XDisplay(), XWindow(), 1, false);
            return FramesUntil([&] { return ShownLayers().contains(15); }, 5s);
        }
    };

    TEST(Menus, AKeyOnTheSplashScreenReachesTheMainMenu)
    {
        game_window g;
        ASSERT_EQ(g.world->scene_manager.CurrentName(), "Splash");
        for (int i = 0; i < 5; ++i) g.Frame();
        EXPECT_EQ(g.world->pending_scene, "") << "the splash waits for a key";

        x11::Key(g.XDisplay(), g.XWindow(), XK_Return, true);
        EXPECT_TRUE(g.FramesUntil([&] { return g.world->scene_manager.CurrentName() == "MainMenu"; }));
        x11::Key(g.XDisplay(), g.XWindow(), XK_Return, false);
        g.Frame();
        EXPECT_EQ(g.ShownLayers(), (std::set<i32>{1}));
        EXPECT_TRUE(g.world->cursor_visible);
    }

    // A player's quick tap, pressed and let go while one slow frame is still being made.
    TEST(Menus, ATapShorterThanAFrameOnTheSplashScreenReachesTheMainMenu)
    {
        game_window g;
        for (int i = 0; i < 3; ++i) g.Frame();
        x11::Key(g.XDisplay(), g.XWindow(), XK_Return, true);
        std::this_thread::sleep_for(150ms);
        x11::Key(g.XDisplay(), g.XWindow(), XK_Return, false);
        EXPECT_TRUE(g.FramesUntil([&] { return g.world->scene_manager.CurrentName() == "MainMenu"; }));
    }

    TEST(Menus, AClickShorterThanAFrameOnSettingsShowsItsWindow)
    {
        game_window g;
        EXPECT_TRUE(g.ClickSettings(true));
        EXPECT_FALSE(g.ShownLayers().contains(1));
    }

    TEST(Menus, AClickOnSettingsShowsItsWindowAndTheGamepadWalksItsButtons)
    {
        game_window g;
        EXPECT_TRUE(g.ClickSettings(false));
        EXPECT_FALSE(g.ShownLayers().contains(1));

        // The d-pad as its binding delivers it: each press moves one index on.
        g.PointAt(-900.0f, 500.0f);
        g.Frame();
        const f32 dt = 1.0f / 60.0f;
        for (u64 expected = 1; expected <= 7; ++expected)
        {
            g.world->input_manager.RunActions(GLFW_GAMEPAD_BUTTON_DPAD_DOWN, input::gamepad_device, input::press, &dt);
            g.Frame();
            EXPECT_EQ(g.ui->gamepad_selection, expected);
            int hovered = 0;
            for (const auto& archetype : g.world->archetype_manager.Archetypes())
            {
                auto& pool = archetype->Pool(0);
                if (pool.FindColumn(button::typedef_v.guid) < 0) continue;
                for (u32 row = 0; row < pool.RowCount(); ++row)
                {
                    const auto& b = pool.GetComponent<button>(row);
                    if (b.ButtonState != 1) continue;
                    ++hovered;
                    EXPECT_EQ(static_cast<u64>(b.ButtonIndex), expected);
                }
            }
            EXPECT_EQ(hovered, 1) << "step " << expected;
        }

        // Select on the last one, the window's Close.
        g.world->input_manager.RunActions(GLFW_GAMEPAD_BUTTON_A, input::gamepad_device, input::press, &dt);
        g.Frame();
        EXPECT_EQ(g.ShownLayers(), (std::set<i32>{1}));
    }

    // The two full-screen switches ask for a mode, so pressing one twice does not flip the
    // window back, and the switch shown always names the mode the window is in.
    TEST(Menus, FullScreenSwitchesSetTheModeTheyName)
    {
        game_window g;
        g.world->scene_manager.ChangeScene("MainMenu");
        g.Frame();
        ASSERT_TRUE(g.windows->fullscreen) << "the first frame goes full screen";

        auto press = [&](u64 guid) {
            dynamic_cast<script::button_interface*>(g.world->script_manager.FindScript(guid))->OnClick();
            g.Frame(); // the frame end frees the click latch
        };
        const u64 windowed = script::fullscreen_disable_button_mainmenu_script::typedef_v.guid;
        const u64 fullscreen = script::fullscreen_enable_button_mainmenu_script::typedef_v.guid;
        const struct
        {
            u64 script;
            bool fullscreen;
            i32 shown, hidden;
        } presses[] = {{windowed, false, 19, 18}, {windowed, false, 19, 18}, {fullscreen, true, 18, 19}, {fullscreen, true, 18, 19}};
        for (const auto& p : presses)
        {
            press(p.script);
            EXPECT_EQ(g.windows->fullscreen, p.fullscreen);
            EXPECT_EQ(glfwGetWindowMonitor(g.windows->window) != nullptr, p.fullscreen);
            EXPECT_TRUE(g.ShownLayers().contains(p.shown));
            EXPECT_FALSE(g.ShownLayers().contains(p.hidden));
        }
    }
}
