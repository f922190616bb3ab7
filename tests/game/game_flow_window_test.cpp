// The whole game in a real window, as scripts/run starts it, driven by synthetic input: from
// the splash screen to the first level, and every scene of the list drawn once. Each scene's
// picture is saved under build/ ("flow_<scene>.png" and "scene_<scene>.png").
#include "app/engine.h"
#include "components/core.h"
#include "components/spatial.h"
#include "ecs/coordinator.h"
#include "platform/core_kit.h"
#include "platform/window_system.h"
#include "renderer/renderer.h"
#include "scripting/host.h"

#include <GL/glew.h>
#include <GLFW/glfw3.h>
#include <gtest/gtest.h>
#include <stb/stb_image_write.h>

#include "platform/x11_input.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

extern "C" Display* glfwGetX11Display(void);
extern "C" ::Window glfwGetX11Window(GLFWwindow* window);

namespace
{
    using namespace corvane;
    using namespace std::chrono_literals;
    namespace x11 = platform_test::x11;

    // Everything the game registers, opened on the first scene of the list.
    struct running_game
    {
        std::unique_ptr<kit::context> kit_context = kit::CreateContext();
        std::unique_ptr<coordinator::instance> world = std::make_unique<coordinator::instance>();
        window_system* windows = nullptr;

        running_game()
        {
            kit_context->scheduler.Start(1);
            world->archetype_manager.ThreadFreeList();
            static const bool configured = mono::host::Configure({});
            (void)configured;
            Initialize(*world);
            windows = world->GetSystem<window_system>();
        }

        ~running_game()
        {
            Shutdown(*world);
            kit_context->scheduler.Stop();
        }

        void Frame()
        {
            world->system_manager.Run();
            world->scene_change_countdown -= world->frame_clock.dt;
        }

        bool FramesUntil(const std::function<bool()>& done, std::chrono::seconds limit)
        {
            const auto deadline = std::chrono::steady_clock::now() + limit;
            while (!done())
            {
                if (std::chrono::steady_clock::now() > deadline) return false;
                Frame();
            }
            return true;
        }

        bool ReachScene(const std::string& scene, std::chrono::seconds limit = 30s)
        {
            return FramesUntil([&] { return world->scene_manager.CurrentName() == scene; }, limit);
        }

        transform* PlaceOf(const std::string& wanted)
        {
            for (const auto& archetype : world->archetype_manager.Archetypes())
                for (u32 key = 0; key < archetype::pool_count; ++key)
                {
                    auto& pool = archetype->Pool(key);
                    for (u32 row = 0; row < pool.RowCount(); ++row)
                        if (const name* label = pool.FindComponent<name>(row); label && label->Name == wanted) return pool.FindComponent<transform>(row);
                }
            return nullptr;
        }

        Display* XDisplay() const { return glfwGetX11Display(); }
        ::Window XWindow() const { return glfwGetX11Window(windows->window); }

        // The pointer on a point of the 1920 x 1080 interface frame, then a left click there.
        void ClickAt(f32 x, f32 y)
        {
            int width = 0, height = 0;
            glfwGetWindowSize(windows->window, &width, &height);
            const int px = static_cast<int>(width * 0.5f + x / 960.0f * width * 0.5f);
            const int py = static_cast<int>(height * 0.5f - y / 540.0f * height * 0.5f);
            XWarpPointer(XDisplay(), 0, XWindow(), 0, 0, 0, 0, px, py);
            XSync(XDisplay(), False);
            Frame();
            Frame();
            x11::Button(XDisplay(), XWindow(), 1, true);
            Frame();
            x11::Button(XDisplay(), XWindow(), 1, false);
            Frame();
        }

        void Press(KeySym key)
        {
            x11::Key(XDisplay(), XWindow(), key, true);
            Frame();
            x11::Key(XDisplay(), XWindow(), key, false);
        }

        // The last frame drawn, saved top row first under build/; how much its pixels differ,
        // so a blank frame shows up.
        f32 Screenshot(const std::string& file)
        {
            const renderer& drawing = renderer::GetInstance();
            const int width = static_cast<int>(drawing.width), height = static_cast<int>(drawing.height);
            if (width == 0 || height == 0) return 0.0f;
            std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * height * 4);
            glBindFramebuffer(GL_READ_FRAMEBUFFER, drawing.final_target.fbos[0]);
            glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
            glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
            std::vector<std::uint8_t> flipped(pixels.size());
            const std::size_t row = static_cast<std::size_t>(width) * 4;
            for (int y = 0; y < height; ++y)
                std::copy_n(pixels.begin() + static_cast<std::ptrdiff_t>(y * row), row, flipped.begin() + static_cast<std::ptrdiff_t>((height - 1 - y) * row));
            stbi_write_png(("../" + file).c_str(), width, height, 4, flipped.data(), width * 4);

            f32 lowest = 255.0f, highest = 0.0f;
            for (std::size_t i = 0; i < pixels.size(); i += 4 * 97)
            {
                const f32 brightness = (pixels[i] + pixels[i + 1] + pixels[i + 2]) / 3.0f;
                lowest = std::min(lowest, brightness);
                highest = std::max(highest, brightness);
            }
            return highest - lowest;
        }

        // A few frames: long enough for the scene's first pictures, short enough that a
        // loading screen (two seconds) is still shown at a software renderer's frame rate.
        void SettleAndShoot(const std::string& file, int frames = 4)
        {
            for (int i = 0; i < frames; ++i) Frame();
            EXPECT_GT(Screenshot(file), 40.0f) << file << " is a blank frame";
        }
    };

    // One game for the whole program: the renderer and the C# runtime live once per process,
    // as they do in the game. Each test first goes to the scene it starts from.
    struct game_flow : ::testing::Test
    {
        static inline std::unique_ptr<running_game> game;

        static void SetUpTestSuite() { game = std::make_unique<running_game>(); }
        static void TearDownTestSuite() { game.reset(); }

        static bool GoTo(const std::string& scene)
        {
            if (game->world->scene_manager.CurrentName() == scene) return true;
            // A loading screen may have asked for its level already; that request goes first.
            const std::string asked = game->world->pending_scene; // cleared once carried out
            if (!asked.empty() && !game->ReachScene(asked)) return false;
            if (game->world->scene_manager.CurrentName() == scene) return true;
            game->world->RequestSceneChange(scene);
            return game->ReachScene(scene);
        }
    };

    TEST_F(game_flow, FromTheSplashScreenThroughTheFirstCutsceneIntoTheFirstLevel)
    {
        ASSERT_NE(game->windows, nullptr);
        ASSERT_TRUE(GoTo("Splash"));
        game->SettleAndShoot("flow_Splash.png");

        game->Press(XK_Return);
        ASSERT_TRUE(game->ReachScene("MainMenu"));
        game->SettleAndShoot("flow_MainMenu.png");

        game->ClickAt(0.0f, 140.0f); // Start, the top button
        ASSERT_TRUE(game->ReachScene("Cutscene_First"));
        game->Frame();
        ASSERT_NE(game->PlaceOf("Continue"), nullptr);
        EXPECT_LT(game->PlaceOf("Continue")->Position.y, -540.0f) << "no way on during the ride";
        ASSERT_TRUE(game->FramesUntil([&] { return game->PlaceOf("Continue")->Position.y > -540.0f; }, 90s)) << "the continue button came into view";
        const Vector3f button = game->PlaceOf("Continue")->Position;
        game->SettleAndShoot("flow_Cutscene_First.png");

        game->ClickAt(button.x, button.y);
        ASSERT_TRUE(game->ReachScene("LoadingOne"));
        game->SettleAndShoot("flow_LoadingOne.png", 1);

        // No input: the loading screen's own script goes on to the level.
        ASSERT_TRUE(game->ReachScene("LevelOne", 60s));
        EXPECT_NE(game->PlaceOf("Jump Unit"), nullptr);
        EXPECT_NE(game->PlaceOf("Push Unit"), nullptr);
        game->SettleAndShoot("flow_LevelOne.png");
    }

    TEST_F(game_flow, EverySceneOfTheListIsDrawn)
    {
        std::vector<std::string> names;
        for (const auto& listed : game->world->scene_manager.scenes)
            if (listed.name != scene::editor_scene) names.push_back(listed.name);
        ASSERT_GE(names.size(), 14u);

        for (const std::string& scene : names)
        {
            SCOPED_TRACE(scene);
            ASSERT_TRUE(GoTo(scene)) << "still in " << game->world->scene_manager.CurrentName() << ", asked for \"" << game->world->pending_scene
                                     << "\", paused " << game->world->paused;
            // Cameras have their first view after a frame; a loading screen is caught at once.
            game->SettleAndShoot("scene_" + scene + ".png", scene.starts_with("Loading") ? 1 : 4);
        }
    }
}
