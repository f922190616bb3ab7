#pragma once
// The whole game in a real window, as scripts/run starts it, for tests that drive it with
// synthetic input. One game serves every test of the program: the renderer and the C# runtime
// start once per process, as they do in the game.
#include "app/engine.h"
#include "components/core.h"
#include "components/spatial.h"
#include "ecs/coordinator.h"
#include "platform/core_kit.h"
#include "platform/window_system.h"
#include "renderer/render_system.h"
#include "renderer/renderer.h"
#include "scripting/host.h"

#include <GL/glew.h>
#include <GLFW/glfw3.h>
#include <gtest/gtest.h>
#include <stb/stb_image_write.h>

#include "game/replayer.h"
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

namespace game_test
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
            // One frame stalled by a busy machine can pass the deadline by itself; a scene
            // change still needs the frame after its countdown, so two more frames run.
            int late_frames = 0;
            while (!done())
            {
                if (std::chrono::steady_clock::now() > deadline && ++late_frames > 2) return false;
                Frame();
            }
            return true;
        }

        bool ReachScene(const std::string& scene, std::chrono::seconds limit = 30s)
        {
            return FramesUntil([&] { return world->scene_manager.CurrentName() == scene; }, limit);
        }

        // Goes to `scene` from wherever the last test left the game.
        bool GoTo(const std::string& scene)
        {
            if (world->scene_manager.CurrentName() == scene) return true;
            // A request made already (a loading screen's level, a restart of this scene) goes
            // first: the wait is for it to be carried out, whichever scene it names.
            if (!world->pending_scene.empty() && !FramesUntil([&] { return world->pending_scene.empty(); }, 30s)) return false;
            if (world->scene_manager.CurrentName() == scene) return true;
            world->RequestSceneChange(scene);
            return ReachScene(scene);
        }

        // Loads `scene` anew even when it is the current one, so a test starts from its first state.
        bool Restart(const std::string& scene)
        {
            if (world->scene_manager.CurrentName() != scene) return GoTo(scene);
            world->RequestSceneChange(scene);
            if (world->pending_scene != scene) return false;
            return FramesUntil([&] { return world->pending_scene.empty(); }, 30s) && world->scene_manager.CurrentName() == scene;
        }

        template <typename T>
        T* ComponentOf(const std::string& wanted)
        {
            for (const auto& archetype : world->archetype_manager.Archetypes())
                for (u32 key = 0; key < archetype::pool_count; ++key)
                {
                    auto& pool = archetype->Pool(key);
                    for (u32 row = 0; row < pool.RowCount(); ++row)
                        if (const name* label = pool.FindComponent<name>(row); label && label->Name == wanted) return pool.FindComponent<T>(row);
                }
            return nullptr;
        }

        transform* PlaceOf(const std::string& wanted) { return ComponentOf<transform>(wanted); }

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

        // A window of this size instead of the full screen: a software renderer draws a level
        // several times faster in a small one. Undone by FullScreen().
        void SmallWindow(int width, int height)
        {
            // The game's first frame switches to full screen; after it, nothing switches back.
            if (!windows->first_frame_done) Frame();
            if (windows->fullscreen) windows->ToggleFullscreen();
            glfwSetWindowSize(windows->window, width, height);
            windows->config.Width = width;
            windows->config.Height = height;
            if (windows->framebuffer_resizer) windows->framebuffer_resizer(static_cast<u32>(width), static_cast<u32>(height));
            XSync(XDisplay(), False);
            glfwPollEvents();
        }

        // The pointer on the middle of the window, where a hidden cursor is kept, and the frame
        // that sees it there.
        void CentrePointer()
        {
            int width = 0, height = 0;
            glfwGetWindowSize(windows->window, &width, &height);
            XWarpPointer(XDisplay(), 0, XWindow(), 0, 0, 0, 0, width / 2, height / 2);
            XSync(XDisplay(), False);
            FrameUndrawn();
        }

        void FullScreen()
        {
            if (!windows->fullscreen) windows->ToggleFullscreen();
        }

        // A frame whose game runs as usual but whose picture is not drawn: on a software
        // renderer drawing costs far more than the game itself.
        void FrameUndrawn()
        {
            render_system* drawing = world->GetSystem<render_system>();
            GLFWwindow* window = drawing ? drawing->window : nullptr;
            if (drawing) drawing->window = nullptr;
            Frame();
            if (drawing) drawing->window = window;
        }

        // Plays a recording with every frame lasting `step` seconds: each frame's events are
        // sent, then the frame runs; only every `draw_every`th frame is drawn. Stops early
        // when `done` says so; returns the frames run.
        int Replay(const replay::recording& play, f32 step, const std::function<bool()>& done = {}, int draw_every = 1)
        {
            // Synthetic events go to the window that has the focus under a bare X server.
            XSetInputFocus(XDisplay(), XWindow(), RevertToParent, CurrentTime);
            XSync(XDisplay(), False);
            world->frame_clock.fixed_step = step;
            replay::replayer player(play, XDisplay(), XWindow());
            int frame = 0;
            for (; frame <= play.LastFrame(); ++frame)
            {
                if (done && done()) break;
                player.SendFrame(frame);
                if (frame % draw_every == 0)
                    Frame();
                else
                    FrameUndrawn();
            }
            player.ReleaseHeld();
            Frame(); // the releases arrive
            world->frame_clock.fixed_step.reset();
            return frame;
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

    // The one game of the program, opened by the first test that asks and closed after the
    // last test, while the C# runtime it uses still exists.
    class shared_game : public ::testing::Environment
    {
    public:
        static running_game& Get()
        {
            if (!game) game = std::make_unique<running_game>();
            return *game;
        }

        void TearDown() override { game.reset(); }

    private:
        static inline std::unique_ptr<running_game> game;
    };

    inline ::testing::Environment* const shared_game_closer = ::testing::AddGlobalTestEnvironment(new shared_game);
}
