#include "app/action_registration.h"
#include "ecs/coordinator.h"
#include "platform/button_event_times.h"
#include "platform/cursor_position.h"
#include "platform/window_system.h"
#include "renderer/free_camera.h"
#include "renderer/mouse_picking.h"
#include "serialization/log_capture.h"
#include "subprocess.h"

#include <GL/glew.h>
#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include "x11_input.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <sys/stat.h>

// GLFW's X11 handles, declared here because its native-access header pulls in headers of
// X extensions the tests do not need.
extern "C" Display* glfwGetX11Display(void);
extern "C" ::Window glfwGetX11Window(GLFWwindow* window);

namespace
{
    using namespace corvane;
    namespace fs = std::filesystem;
    using namespace std::chrono_literals;
    namespace x11 = platform_test::x11;

    // A resources tree of its own: the engine reads "../../resources", so the program (or
    // this test, once it has entered) runs two folders below the tree's root.
    class scratch_tree
    {
    public:
        explicit scratch_tree(const std::optional<std::string>& config)
        {
            std::string pattern = (fs::temp_directory_path() / "corvane_window_XXXXXX").string();
            if (::mkdtemp(pattern.data())) root = pattern;
            run = root / "build" / "bin";
            fs::create_directories(run);
            fs::create_directories(root / "resources" / "assetloading");
            fs::create_directories(root / "resources" / "stateloading");
            std::ofstream(root / "resources" / "stateloading" / "StateList.json") << "{}";
            if (config) std::ofstream(root / "resources" / "assetloading" / "config.json") << *config;
        }
        ~scratch_tree()
        {
            if (!previous.empty()) fs::current_path(previous);
            std::error_code ignored;
            fs::remove_all(root, ignored);
        }
        scratch_tree(const scratch_tree&) = delete;
        scratch_tree& operator=(const scratch_tree&) = delete;

        void Enter()
        {
            previous = fs::current_path();
            fs::current_path(run);
        }

        fs::path root;
        fs::path run;

    private:
        fs::path previous;
    };

    constexpr const char* small_config = R"({"Window": "Corvane window test", "Width": 1280, "Height": 720})";

    // A display shared by several test programs now and then refuses a connection for a moment;
    // only a display that stays closed fails the test.
    Display* OpenDisplay()
    {
        Display* display = nullptr;
        for (int attempt = 0; attempt < 20 && !display; ++attempt)
        {
            if (attempt > 0) std::this_thread::sleep_for(std::chrono::milliseconds(100));
            display = XOpenDisplay(nullptr);
        }
        return display;
    }

    // Xvfb starts itself afresh whenever its last client leaves, and refuses connections while it
    // does: a connection kept for the whole run keeps it up between one test's window and the next.
    class display_keeper : public ::testing::Environment
    {
    public:
        void SetUp() override { display = OpenDisplay(); }
        void TearDown() override
        {
            if (display) XCloseDisplay(display);
            display = nullptr;
        }

    private:
        Display* display = nullptr;
    };
    [[maybe_unused]] ::testing::Environment* const kept_display = ::testing::AddGlobalTestEnvironment(new display_keeper);

    // Records the pause list and the framebuffer sizes the window asks for.
    struct pause_probe : system::instance
    {
        static constexpr auto typedef_v = system::type::update{.guid = 0x7e57000000000a01, .name = "pause_probe"};
        using system::instance::instance;
        std::vector<bool> pauses;
        void OnPause(const bool& paused) { pauses.push_back(paused); }
    };

    // A world with a real window made from a scratch configuration.
    class window_world
    {
    public:
        explicit window_world(const char* config = small_config) : tree(std::string(config))
        {
            tree.Enter();
            world = std::make_unique<coordinator::instance>();
            probe = world->system_manager.RegisterSystem<pause_probe>(*world, world->component_manager);
            windows = world->system_manager.RegisterSystem<window_system>(*world, world->component_manager);
            windows->framebuffer_resizer = [this](u32 width, u32 height) { resizes.push_back({static_cast<i32>(width), static_cast<i32>(height)}); };
        }
        ~window_world()
        {
            windows->OnTerminate();
            world.reset();
        }

        Display* XDisplay() const { return glfwGetX11Display(); }
        ::Window XWindow() const { return glfwGetX11Window(windows->window); }

        // One window update without the first frame's switch to full screen.
        void WindowedFrame()
        {
            windows->first_frame_done = true;
            windows->OnUpdate();
        }

        glm::ivec2 WindowSize() const
        {
            glm::ivec2 size{};
            glfwGetWindowSize(windows->window, &size.x, &size.y);
            return size;
        }

        // Windowed frames until the window and its render targets have `size` (the server's
        // news of an earlier size may still be on the way).
        void Settle(glm::ivec2 size)
        {
            for (int i = 0; i < 200 && (WindowSize() != size || resizes.empty() || resizes.back() != size); ++i)
            {
                glfwWaitEventsTimeout(0.01);
                WindowedFrame();
            }
        }

        // Position and size.
        glm::ivec4 WindowPlace() const
        {
            glm::ivec4 place{};
            glfwGetWindowPos(windows->window, &place.x, &place.y);
            glfwGetWindowSize(windows->window, &place.z, &place.w);
            return place;
        }

        glm::ivec2 MonitorSize() const
        {
            const GLFWvidmode* mode = glfwGetVideoMode(glfwGetPrimaryMonitor());
            return {mode->width, mode->height};
        }

        scratch_tree tree;
        std::unique_ptr<coordinator::instance> world;
        pause_probe* probe = nullptr;
        window_system* windows = nullptr;
        std::vector<glm::ivec2> resizes;
    };

    TEST(WindowSystem, OpensAtTheConfiguredSizeWithAnOpenGL45CoreContext)
    {
        window_world w;
        ASSERT_NE(w.windows->window, nullptr);

        EXPECT_EQ(w.WindowSize(), glm::ivec2(1280, 720));
        EXPECT_EQ(w.windows->config.Width, 1280);
        EXPECT_EQ(w.windows->config.Height, 720);
        EXPECT_EQ(w.windows->config.Window, "Corvane window test");
        EXPECT_EQ(x11::Title(w.XDisplay(), w.XWindow()), "Corvane window test");
        EXPECT_EQ(w.windows->screen_width, 1280u);
        EXPECT_EQ(w.windows->screen_height, 720u);
        EXPECT_FALSE(w.windows->fullscreen);
        EXPECT_FALSE(w.windows->first_frame_done);

        EXPECT_EQ(glfwGetCurrentContext(), w.windows->window);
        EXPECT_EQ(glfwGetWindowAttrib(w.windows->window, GLFW_OPENGL_PROFILE), GLFW_OPENGL_CORE_PROFILE);
        GLint major = 0, minor = 0;
        glGetIntegerv(GL_MAJOR_VERSION, &major);
        glGetIntegerv(GL_MINOR_VERSION, &minor);
        EXPECT_GE(major * 10 + minor, 45);
        EXPECT_NE(glCreateBuffers, nullptr) << "direct state access is loaded";
        GLint viewport[4]{};
        glGetIntegerv(GL_VIEWPORT, viewport);
        EXPECT_EQ(viewport[2], 1280);
        EXPECT_EQ(viewport[3], 720);
    }

    // The X server cannot make a window of this size at all; without the clamp the program ends
    // on an X error and says nothing of its own.
    TEST(WindowSystem, AConfiguredSizeLargerThanTheDisplayIsClampedWithAMessage)
    {
        serial_test::log_capture log;
        window_world w(R"({"Window": "Too large", "Width": 100000, "Height": 100000})");
        ASSERT_NE(w.windows->window, nullptr);
        const glm::ivec2 monitor = w.MonitorSize();
        EXPECT_EQ(glm::ivec2(w.windows->config.Width, w.windows->config.Height), monitor);
        EXPECT_EQ(w.WindowSize(), monitor);
        EXPECT_NE(log.Text().find("config.json asks for a 100000 x 100000 window"), std::string::npos) << log.Text();
    }

    TEST(WindowSystem, AConfiguredSizeTooSmallForTheEditorIsRaisedWithAMessage)
    {
        serial_test::log_capture log;
        window_world w(R"({"Window": "Too small", "Width": 320, "Height": 1})");
        ASSERT_NE(w.windows->window, nullptr);
        EXPECT_EQ(glm::ivec2(w.windows->config.Width, w.windows->config.Height), glm::ivec2(640, 360));
        EXPECT_EQ(w.WindowSize(), glm::ivec2(640, 360));
        EXPECT_NE(log.Text().find("config.json asks for a 320 x 1 window"), std::string::npos) << log.Text();
    }

    TEST(WindowSystem, MaximisingTakesTheMonitorWidthAndItsHeightLessTheTaskBar)
    {
        window_world w;
        const glm::ivec2 monitor = w.MonitorSize();

        window_system::MaximizeCallback(w.windows->window, GLFW_TRUE);

        const glm::ivec2 maximised{monitor.x, monitor.y - window_system::taskbar_allowance};
        EXPECT_EQ(glm::ivec2(w.windows->config.Width, w.windows->config.Height), maximised);
        EXPECT_EQ(w.WindowSize(), maximised);
        EXPECT_EQ(w.resizes, std::vector<glm::ivec2>{maximised});

        glfwSetWindowSize(w.windows->window, 800, 600);
        w.WindowedFrame();
        window_system::MaximizeCallback(w.windows->window, GLFW_FALSE);
        EXPECT_EQ(glm::ivec2(w.windows->config.Width, w.windows->config.Height), glm::ivec2(800, 600)) << "restoring reads the window's size";
        EXPECT_EQ(w.resizes.back(), glm::ivec2(800, 600));
    }

    TEST(WindowSystem, FirstFrameGoesFullScreenAndTogglingReturnsToAWindow)
    {
        window_world w;
        const glm::ivec2 monitor = w.MonitorSize();

        w.windows->OnUpdate();

        EXPECT_TRUE(w.windows->first_frame_done);
        EXPECT_TRUE(w.windows->fullscreen);
        EXPECT_EQ(glfwGetWindowMonitor(w.windows->window), glfwGetPrimaryMonitor());
        EXPECT_EQ(w.windows->screen_width, 1920u);
        EXPECT_EQ(w.windows->screen_height, 1080u);
        int fb_width = 0, fb_height = 0;
        glfwGetFramebufferSize(w.windows->window, &fb_width, &fb_height);
        EXPECT_EQ(glm::ivec2(w.windows->config.Width, w.windows->config.Height), glm::ivec2(fb_width, fb_height))
            << "the configuration describes the window as it is";
        EXPECT_EQ(glm::ivec2(fb_width, fb_height), monitor);
        ASSERT_FALSE(w.resizes.empty());
        EXPECT_EQ(w.resizes.back(), glm::ivec2(fb_width, fb_height)) << "the render targets follow";

        w.windows->OnUpdate();
        EXPECT_TRUE(w.windows->fullscreen) << "only the first frame switches";

        // A maximised window (the monitor's width, its height less the task bar's allowance) at
        // (250, 250) would reach past the display: it comes back moved up and left to fit.
        w.windows->ToggleFullscreen();
        EXPECT_FALSE(w.windows->fullscreen);
        EXPECT_EQ(glfwGetWindowMonitor(w.windows->window), nullptr);
        EXPECT_EQ(glm::ivec2(w.windows->screen_width, w.windows->screen_height), monitor) << "the size the switch started from";
        const glm::ivec2 maximised{monitor.x, monitor.y - window_system::taskbar_allowance};
        EXPECT_EQ(w.WindowPlace(), glm::ivec4(0, window_system::taskbar_allowance, maximised.x, maximised.y));
        EXPECT_EQ(glm::ivec2(w.windows->config.Width, w.windows->config.Height), maximised);
        EXPECT_EQ(w.resizes.back(), maximised);
    }

    // The game's Settings turn full screen off and on: the window comes back maximised inside the
    // display each time, whatever size the user gave the window in between.
    TEST(WindowSystem, LeavingFullScreenGivesTheMaximisedWindowInsideTheDisplayNotTheUsersSize)
    {
        window_world w;
        const glm::ivec2 monitor = w.MonitorSize();
        const glm::ivec4 maximised_inside{0, window_system::taskbar_allowance, monitor.x, monitor.y - window_system::taskbar_allowance};
        w.windows->OnUpdate();
        ASSERT_TRUE(w.windows->fullscreen);

        w.windows->ToggleFullscreen();
        w.Settle({maximised_inside.z, maximised_inside.w});
        EXPECT_EQ(w.WindowPlace(), maximised_inside);

        // Resized by the user, as a window manager does it.
        XResizeWindow(w.XDisplay(), w.XWindow(), 900, 500);
        XFlush(w.XDisplay());
        w.Settle({900, 500});
        ASSERT_EQ(glm::ivec2(w.windows->config.Width, w.windows->config.Height), glm::ivec2(900, 500));

        w.windows->ToggleFullscreen();
        w.WindowedFrame();
        EXPECT_TRUE(w.windows->fullscreen);
        w.windows->ToggleFullscreen();
        w.Settle({maximised_inside.z, maximised_inside.w});
        EXPECT_EQ(w.WindowPlace(), maximised_inside) << "not the 900 x 500 the user had";
        EXPECT_EQ(glm::ivec2(w.windows->config.Width, w.windows->config.Height), glm::ivec2(maximised_inside.z, maximised_inside.w));
        EXPECT_EQ(w.resizes.back(), glm::ivec2(maximised_inside.z, maximised_inside.w));
    }

    TEST(WindowSystem, AResizeAskedForResizesTheRealWindowAndFromFullScreenMakesAWindow)
    {
        window_world w;
        w.WindowedFrame();
        w.resizes.clear();
        w.windows->ResizeWindow({800, 600});
        w.Settle({800, 600});
        EXPECT_EQ(w.WindowSize(), glm::ivec2(800, 600));
        EXPECT_EQ(w.resizes.front(), glm::ivec2(800, 600));
        EXPECT_EQ(glm::ivec2(w.windows->config.Width, w.windows->config.Height), glm::ivec2(800, 600));

        w.windows->ToggleFullscreen();
        ASSERT_TRUE(w.windows->fullscreen);
        w.windows->ResizeWindow({1024, 640});
        w.Settle({1024, 640});
        EXPECT_FALSE(w.windows->fullscreen) << "a full-screen window has the display's size only";
        EXPECT_EQ(w.WindowPlace(), glm::ivec4(250, 250, 1024, 640));
        EXPECT_EQ(w.resizes.back(), glm::ivec2(1024, 640));
    }

    // A size that does not fit where the window stands moves the window first, and shrinks it
    // only where the display itself is smaller.
    TEST(WindowSystem, AResizeAskedForKeepsTheWholeWindowInsideTheDisplay)
    {
        window_world w;
        const glm::ivec2 monitor = w.MonitorSize();
        const struct
        {
            glm::ivec2 at;
            platform::window_size asked;
            glm::ivec4 expected;
        } cases[] = {
            {{250, 250}, {1280, 720}, {250, 250, 1280, 720}},
            {{250, 250}, {monitor.x, 360}, {0, 250, monitor.x, 360}},
            {{250, 250}, {1280, monitor.y}, {250, 0, 1280, monitor.y}},
            {{monitor.x - 700, monitor.y - 400}, {800, 600}, {monitor.x - 800, monitor.y - 600, 800, 600}},
            {{250, 250}, {monitor.x + 500, monitor.y + 500}, {0, 0, monitor.x, monitor.y}},
        };
        for (const auto& c : cases)
        {
            glfwSetWindowMonitor(w.windows->window, nullptr, c.at.x, c.at.y, 640, 360, GLFW_DONT_CARE);
            w.Settle({640, 360});
            const platform::window_area placed = w.windows->ResizeWindow(c.asked);
            w.Settle({c.expected.z, c.expected.w});
            EXPECT_EQ(glm::ivec4(placed.x, placed.y, placed.width, placed.height), c.expected) << c.asked.width << " x " << c.asked.height;
            EXPECT_EQ(w.WindowPlace(), c.expected) << "the window itself, " << c.asked.width << " x " << c.asked.height;
            EXPECT_EQ(glm::ivec2(w.windows->config.Width, w.windows->config.Height), glm::ivec2(c.expected.z, c.expected.w));
        }

        // Full screen switched off and on: the window is back at the top, and a display-high one stays on it.
        w.windows->ToggleFullscreen();
        w.windows->ToggleFullscreen();
        w.Settle({monitor.x, monitor.y - window_system::taskbar_allowance});
        w.windows->ResizeWindow({1280, monitor.y});
        w.Settle({1280, monitor.y});
        EXPECT_EQ(w.WindowPlace(), glm::ivec4(0, 0, 1280, monitor.y));
    }

    // Resized from outside, as a window manager or `xdotool windowsize` does it: the render
    // targets take the framebuffer's new size at the next poll, and a minimised window's 0 x 0
    // leaves them as they were.
    TEST(WindowSystem, TheRenderTargetsFollowTheFramebufferWheneverItsSizeChanges)
    {
        window_world w;
        w.WindowedFrame();
        w.resizes.clear();

        XResizeWindow(w.XDisplay(), w.XWindow(), 960, 540);
        XFlush(w.XDisplay());
        for (int i = 0; i < 200 && w.resizes.empty(); ++i)
        {
            glfwWaitEventsTimeout(0.01);
            w.WindowedFrame();
        }
        ASSERT_FALSE(w.resizes.empty()) << "the framebuffer's new size was never heard";
        EXPECT_EQ(w.resizes.back(), glm::ivec2(960, 540));
        EXPECT_EQ(glm::ivec2(w.windows->config.Width, w.windows->config.Height), glm::ivec2(960, 540));

        const std::size_t heard = w.resizes.size();
        window_system::FramebufferSizeCallback(w.windows->window, 0, 0);
        EXPECT_EQ(w.resizes.size(), heard) << "a minimised window keeps its targets";
        window_system::FramebufferSizeCallback(w.windows->window, 960, 540);
        EXPECT_EQ(w.resizes.size(), heard) << "the same size again rebuilds nothing";
    }

    TEST(WindowSystem, TheFirstUnpauseHidesAndHoldsTheCursorTheWindowStartsWith)
    {
        window_world w;
        ASSERT_NE(w.windows->window, nullptr);
        EXPECT_EQ(glfwGetInputMode(w.windows->window, GLFW_CURSOR), GLFW_CURSOR_NORMAL);
        EXPECT_TRUE(w.world->cursor_visible);
        w.world->SetPaused(false);
        EXPECT_EQ(glfwGetInputMode(w.windows->window, GLFW_CURSOR), GLFW_CURSOR_DISABLED);
    }

    TEST(WindowSystem, KeyAndMouseEventsReachTheDevicesWhenPolled)
    {
        window_world w;
        w.WindowedFrame();
        auto& input = w.world->input_manager;

        x11::Key(w.XDisplay(), w.XWindow(), XK_w, true);
        x11::Button(w.XDisplay(), w.XWindow(), 3, true); // X's right button is GLFW's button 1
        EXPECT_EQ(input.keyboard->current['W'], 0) << "nothing arrives before the poll";
        w.WindowedFrame();
        EXPECT_EQ(input.keyboard->current['W'], 1);
        EXPECT_TRUE(input.IsKeyPress('W')) << "visible for the rest of the frame that polled it";
        EXPECT_EQ(input.mouse->current[1], 1);
        EXPECT_TRUE(w.world->IsMousePress(1));

        w.WindowedFrame();
        EXPECT_TRUE(input.IsKeyPressDown('W')) << "held from the next frame on";

        x11::Key(w.XDisplay(), w.XWindow(), XK_w, false);
        x11::Button(w.XDisplay(), w.XWindow(), 3, false);
        w.WindowedFrame();
        EXPECT_EQ(input.keyboard->current['W'], 0);
        EXPECT_TRUE(input.IsKeyPressUp('W'));
        EXPECT_EQ(input.mouse->current[1], 0);
    }

    // What the tap test's actions saw, in order.
    std::vector<u64> actions_ran;

    template <u64 Guid>
    struct counting_action : input::action::instance
    {
        static constexpr input::action::type::info typedef_v{.guid = Guid, .name = "counting_action"};
        using input::action::instance::instance;
        void OnAction(const f32&) { actions_ran.push_back(Guid); }
    };

    TEST(WindowSystem, TapsShorterThanAFrameRunTheirPressAndReleaseActionsOnce)
    {
        window_world w;
        actions_ran.clear();
        constexpr u64 key_down = 0x7a9001, key_up = 0x7a9002, button_down = 0x7a9003, button_up = 0x7a9004;
        w.world->RegisterAction<counting_action<key_down>>();
        w.world->RegisterAction<counting_action<key_up>>();
        w.world->RegisterAction<counting_action<button_down>>();
        w.world->RegisterAction<counting_action<button_up>>();
        w.world->BindAction(key_down, 'W', input::keyboard_device, input::press, input::no_modifier);
        w.world->BindAction(key_up, 'W', input::keyboard_device, input::release, input::no_modifier);
        w.world->BindAction(button_down, 0, input::mouse_device, input::press, input::no_modifier);
        w.world->BindAction(button_up, 0, input::mouse_device, input::release, input::no_modifier);
        w.WindowedFrame();

        // Pressed and let go while a slow frame is being made: both arrive in one poll.
        x11::Key(w.XDisplay(), w.XWindow(), XK_w, true);
        x11::Button(w.XDisplay(), w.XWindow(), 1, true);
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        x11::Key(w.XDisplay(), w.XWindow(), XK_w, false);
        x11::Button(w.XDisplay(), w.XWindow(), 1, false);
        w.WindowedFrame();
        EXPECT_TRUE(w.world->input_manager.IsKeyPress('W')) << "the frame that polled the tap sees the key go down";
        EXPECT_TRUE(w.world->IsMousePress(0));
        for (int frame = 0; frame < 4; ++frame) w.WindowedFrame();

        EXPECT_EQ(actions_ran, (std::vector<u64>{key_down, button_down, key_up, button_up}));
    }

    std::vector<input::action::held_span> spans_given;

    struct span_action : input::action::instance
    {
        static constexpr input::action::type::info typedef_v{.guid = 0x7a9005, .name = "span_action"};
        using input::action::instance::instance;
        void OnAction(const input::action::held_span& span) { spans_given.push_back(span); }
    };

    // A tap of W within one slow frame, told with the server's times, 0.3 s apart: the `down`
    // action of the next update gets the share of the frame the key was down, the times read from
    // the events waiting for the poll. Sent with no times, the same tap runs it not at all.
    TEST(WindowSystem, AKeyTappedWithinAFrameIsDownForItsShareOfTheFrame)
    {
        window_world w;
        spans_given.clear();
        w.world->RegisterAction<span_action>();
        w.world->BindAction(span_action::typedef_v.guid, 'W', input::keyboard_device, input::down, input::no_modifier);
        w.world->frame_clock.dt = 1.0f; // the span comes as a share of the frame
        w.WindowedFrame();
        w.WindowedFrame();

        const std::optional<u32> server_now = platform::ServerTime(w.windows->window);
        ASSERT_TRUE(server_now);
        const f64 frame_start = glfwGetTime();
        x11::Key(w.XDisplay(), w.XWindow(), XK_w, true, *server_now + 50);
        x11::Key(w.XDisplay(), w.XWindow(), XK_w, false, *server_now + 350);
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        w.WindowedFrame();
        const f64 frame = glfwGetTime() - frame_start;
        EXPECT_TRUE(spans_given.empty()) << "the frame that polls the tap runs the transitions of the one before";
        w.WindowedFrame();
        ASSERT_EQ(spans_given.size(), 1u);
        EXPECT_FALSE(spans_given[0].whole);
        EXPECT_NEAR(spans_given[0].seconds, 0.3 / frame, 0.05) << "the frame lasted " << frame << " s";
        EXPECT_GT(spans_given[0].from, 0.0f);

        spans_given.clear();
        x11::Key(w.XDisplay(), w.XWindow(), XK_w, true);
        x11::Key(w.XDisplay(), w.XWindow(), XK_w, false);
        for (int i = 0; i < 3; ++i) w.WindowedFrame();
        EXPECT_TRUE(spans_given.empty());
    }

    TEST(WindowSystem, KeyCodesOutsideTheKeyboardAreIgnored)
    {
        window_world w;
        auto& keys = *w.world->input_manager.keyboard;
        const auto before = keys.current;

        window_system::KeyCallback(w.windows->window, GLFW_KEY_UNKNOWN, 0, GLFW_PRESS, 0);
        window_system::KeyCallback(w.windows->window, GLFW_KEY_LAST + 1, 0, GLFW_PRESS, 0);
        window_system::MouseButtonCallback(w.windows->window, GLFW_MOUSE_BUTTON_LAST + 1, GLFW_PRESS, 0);
        EXPECT_EQ(keys.current, before);

        window_system::KeyCallback(w.windows->window, GLFW_KEY_LAST, 0, GLFW_PRESS, 0);
        EXPECT_EQ(keys.current[GLFW_KEY_LAST], 1) << "the highest key GLFW reports has its slot";
        window_system::KeyCallback(w.windows->window, 'A', 0, GLFW_REPEAT, 0);
        EXPECT_EQ(keys.current['A'], 1) << "a repeat keeps the key down";
        window_system::MouseButtonCallback(w.windows->window, GLFW_MOUSE_BUTTON_LAST, GLFW_PRESS, 0);
        EXPECT_EQ(w.world->input_manager.mouse->current[GLFW_MOUSE_BUTTON_LAST], 1);
    }

    TEST(WindowSystem, TheCloseButtonEndsTheMainLoop)
    {
        window_world w;
        w.WindowedFrame();
        ASSERT_TRUE(w.world->running);

        x11::Close(w.XDisplay(), w.XWindow());
        w.WindowedFrame();

        EXPECT_FALSE(w.world->running);
    }

    // A guard that takes the request up (the editor asking first) keeps the loop running, and
    // the window open to ask again.
    TEST(WindowSystem, AGuardTakingTheCloseRequestUpKeepsTheMainLoop)
    {
        window_world w;
        int asked = 0;
        bool take_up = true;
        w.windows->close_guard = [&] {
            ++asked;
            return take_up;
        };
        w.WindowedFrame();

        x11::Close(w.XDisplay(), w.XWindow());
        w.WindowedFrame();
        EXPECT_EQ(asked, 1);
        EXPECT_TRUE(w.world->running);
        EXPECT_FALSE(glfwWindowShouldClose(w.windows->window));

        take_up = false;
        x11::Close(w.XDisplay(), w.XWindow());
        w.WindowedFrame();
        EXPECT_EQ(asked, 2);
        EXPECT_FALSE(w.world->running);
    }

    TEST(WindowSystem, JoysticksComeAndGo)
    {
        window_world w;
        auto& pad = *w.world->input_manager.gamepad;
        EXPECT_EQ(pad.joystick_id, input::device::no_joystick) << "Xvfb has no joystick";

        window_system::JoystickCallback(3, GLFW_CONNECTED);
        EXPECT_EQ(pad.joystick_id, 3);
        window_system::JoystickCallback(5, GLFW_DISCONNECTED);
        EXPECT_EQ(pad.joystick_id, 3) << "another joystick going leaves the one in use";
        window_system::JoystickCallback(3, GLFW_DISCONNECTED);
        EXPECT_EQ(pad.joystick_id, input::device::no_joystick);
        window_system::JoystickCallback(0, GLFW_CONNECTED);
        EXPECT_EQ(pad.joystick_id, 0);
    }

    struct focus_case
    {
        const char* label;
        const char* scene;
        bool paused_before;
        std::vector<bool> focus_changes;
        bool paused_after;
        bool focus_pause_request;
        std::vector<bool> pauses;
        int cursor_mode;
        // The window's first frame runs after this many of the focus changes; none runs when negative.
        int first_frame_after = -1;
    };

    class WindowFocus : public ::testing::TestWithParam<focus_case> {};

    TEST_P(WindowFocus, PausesMenusAndLeavesLevelsToTheirPauseMenu)
    {
        const auto& c = GetParam();
        window_world w;
        if (c.first_frame_after >= 0)
        {
            // The focus changes the server reported for the window's own mapping would join the
            // row's when the frame polls.
            glfwSetWindowFocusCallback(w.windows->window, nullptr);
            XSync(w.XDisplay(), False);
            glfwPollEvents();
            glfwSetWindowFocusCallback(w.windows->window, window_system::FocusCallback);
        }
        w.world->scene_manager.scenes = {{.name = c.scene}};
        w.world->scene_manager.current = 0;
        if (c.paused_before)
        {
            w.world->SetPaused(true);
            w.probe->pauses.clear();
        }

        for (std::size_t i = 0; i <= c.focus_changes.size(); ++i)
        {
            if (static_cast<int>(i) == c.first_frame_after) w.windows->OnUpdate();
            if (i < c.focus_changes.size()) window_system::FocusCallback(w.windows->window, c.focus_changes[i] ? GLFW_TRUE : GLFW_FALSE);
        }

        EXPECT_EQ(w.world->paused, c.paused_after);
        EXPECT_EQ(w.world->focus_pause_request, c.focus_pause_request);
        EXPECT_EQ(w.probe->pauses, c.pauses);
        EXPECT_EQ(glfwGetInputMode(w.windows->window, GLFW_CURSOR), c.cursor_mode);
    }

    INSTANTIATE_TEST_SUITE_P(Table, WindowFocus, ::testing::Values(
        focus_case{"level_loses_focus", "LevelTwo", false, {false}, false, true, {}, GLFW_CURSOR_NORMAL},
        focus_case{"level_regains_focus", "LevelOne", false, {false, true}, false, true, {}, GLFW_CURSOR_NORMAL},
        focus_case{"menu_loses_focus", "MainMenu", false, {false}, true, false, {true}, GLFW_CURSOR_NORMAL},
        focus_case{"menu_regains_focus", "MainMenu", false, {false, true}, false, false, {true, false}, GLFW_CURSOR_DISABLED},
        focus_case{"paused_menu_stays_paused", "MainMenu", true, {false, true}, true, false, {}, GLFW_CURSOR_NORMAL},
        focus_case{"third_level", "LevelThree", false, {false}, false, true, {}, GLFW_CURSOR_NORMAL},
        // One focus change reported twice is one change: what the first loss paused, the gain resumes.
        focus_case{"menu_loses_focus_twice", "MainMenu", false, {false, false, true}, false, false, {true, false}, GLFW_CURSOR_DISABLED},
        focus_case{"editor_play_loses_focus_twice", "Editor", false, {false, false, true}, false, false, {true, false}, GLFW_CURSOR_DISABLED},
        focus_case{"paused_menu_loses_focus_twice", "MainMenu", true, {false, false, true}, true, false, {}, GLFW_CURSOR_NORMAL},
        focus_case{"menu_gains_focus_twice", "MainMenu", false, {false, true, true}, false, false, {true, false}, GLFW_CURSOR_DISABLED},
        focus_case{"gain_while_focused_changes_nothing", "MainMenu", false, {true}, false, false, {}, GLFW_CURSOR_NORMAL},
        focus_case{"level_loses_focus_twice", "LevelTwo", false, {false, false, true}, false, true, {}, GLFW_CURSOR_NORMAL},
        focus_case{"menu_loses_focus_again", "MainMenu", false, {false, true, false, true}, false, false, {true, false, true, false}, GLFW_CURSOR_DISABLED},
        // The window's first mapping reports a loss and a gain before the first frame: the level
        // first in the scene list opens unpaused. Still without focus at its first frame, it pauses.
        focus_case{"level_regains_focus_before_its_first_frame", "LevelTwo", false, {false, true}, false, false, {}, GLFW_CURSOR_NORMAL, 2},
        focus_case{"level_without_focus_at_its_first_frame", "LevelTwo", false, {false}, false, true, {}, GLFW_CURSOR_NORMAL, 1},
        focus_case{"level_loses_focus_after_its_first_frame", "LevelOne", false, {false, true}, false, true, {}, GLFW_CURSOR_NORMAL, 0},
        focus_case{"level_loses_focus_before_and_after_its_first_frame", "LevelTwo", false, {false, true, false, true}, false, true, {}, GLFW_CURSOR_NORMAL, 2}),
        [](const auto& info) { return std::string(info.param.label); });

    // Another program takes the focus in the frame where a paused game resumes, before the
    // window's next poll: just before the resume, or just after it (from the pointer's root, the
    // resume has taken the focus by then). The focus stays with that program, and the game is
    // paused again (a level asks its pause menu to), its pointer free.
    struct focus_theft_case
    {
        const char* label;
        const char* scene;
        bool on_the_pointers_root; // else on the window itself
        bool taken_before_the_resume;
    };

    class FocusTakenAroundAResume : public ::testing::TestWithParam<focus_theft_case> {};

    TEST_P(FocusTakenAroundAResume, StaysWithTheOtherProgramAndPausesTheGame)
    {
        const auto& c = GetParam();
        x11::other_program other;
        ASSERT_TRUE(other.Open());
        window_world w;
        w.world->scene_manager.scenes = {{.name = c.scene}};
        w.world->scene_manager.current = 0;
        w.WindowedFrame();
        w.world->SetPaused(true);
        const glm::ivec2 size = w.WindowSize();
        XWarpPointer(w.XDisplay(), 0, w.XWindow(), 0, 0, 0, 0, size.x / 2, size.y / 2);
        XSetInputFocus(w.XDisplay(), c.on_the_pointers_root ? PointerRoot : w.XWindow(), RevertToPointerRoot, CurrentTime);
        XSync(w.XDisplay(), False);
        w.WindowedFrame();
        // The pause menu has taken up what leaving the window for the pointer's root asked.
        w.world->focus_pause_request = false;
        ASSERT_TRUE(w.windows->has_focus);
        ASSERT_TRUE(w.world->paused);

        if (c.taken_before_the_resume) other.TakeFocus();
        w.world->SetPaused(false);
        if (!c.taken_before_the_resume) other.TakeFocus();
        for (int i = 0; i < 3; ++i) w.WindowedFrame();

        EXPECT_EQ(other.Focus(), other.window);
        EXPECT_FALSE(w.windows->has_focus);
        if (std::string_view(c.scene).starts_with("Level"))
            EXPECT_TRUE(w.world->focus_pause_request);
        else
        {
            EXPECT_TRUE(w.world->paused);
            EXPECT_EQ(glfwGetInputMode(w.windows->window, GLFW_CURSOR), GLFW_CURSOR_NORMAL);
        }
        EXPECT_FALSE(other.PointerHeldElsewhere());
    }

    INSTANTIATE_TEST_SUITE_P(Table, FocusTakenAroundAResume, ::testing::Values(
        focus_theft_case{"level_from_the_pointers_root_taken_after", "LevelOne", true, false},
        focus_theft_case{"level_from_the_pointers_root_taken_before", "LevelOne", true, true},
        focus_theft_case{"level_from_its_window_taken_before", "LevelOne", false, true},
        focus_theft_case{"level_from_its_window_taken_after", "LevelOne", false, false},
        focus_theft_case{"menu_from_the_pointers_root_taken_after", "MainMenu", true, false},
        focus_theft_case{"menu_from_its_window_taken_before", "MainMenu", false, true}),
        [](const auto& info) { return std::string(info.param.label); });

    struct fullscreen_key_case
    {
        const char* label;
        u8 control_previous;
        u8 control_current;
        bool toggles;
    };

    class FullscreenKey : public ::testing::TestWithParam<fullscreen_key_case> {};

    TEST_P(FullscreenKey, NeedsLeftControlHeldSinceThePreviousFrame)
    {
        const auto& c = GetParam();
        window_world w;
        RegisterInputActions(*w.world);
        w.WindowedFrame();
        auto& keys = *w.world->input_manager.keyboard;
        keys.previous[GLFW_KEY_LEFT_CONTROL] = c.control_previous;
        keys.current[GLFW_KEY_LEFT_CONTROL] = c.control_current;
        keys.current[GLFW_KEY_F] = 1;

        w.WindowedFrame();

        EXPECT_EQ(w.windows->fullscreen, c.toggles);
    }

    INSTANTIATE_TEST_SUITE_P(Table, FullscreenKey, ::testing::Values(
        fullscreen_key_case{"control_held", 1, 1, true},
        fullscreen_key_case{"control_in_the_same_frame", 0, 1, false},
        fullscreen_key_case{"f_alone", 0, 0, false}),
        [](const auto& info) { return std::string(info.param.label); });

    TEST(WindowSystem, CursorIsReadFromTheWindow)
    {
        window_world w;
        // The pointer belongs to the whole X server and other test programs may move it, so
        // each reading is taken between two equal readings of the window's own cursor.
        const auto steady = [&](auto read) {
            for (int attempt = 0; attempt < 50; ++attempt)
            {
                glm::dvec2 before{}, after{};
                glfwSetCursorPos(w.windows->window, 320.0, 540.0);
                glfwGetCursorPos(w.windows->window, &before.x, &before.y);
                const auto value = read();
                glfwGetCursorPos(w.windows->window, &after.x, &after.y);
                if (before == after) return std::make_pair(before, value);
            }
            ADD_FAILURE() << "the cursor never held still";
            return std::make_pair(glm::dvec2{}, read());
        };

        const auto [at, ndc] = steady([&] { return input::GetMousePositionNDC(*w.world); });
        EXPECT_EQ(ndc, input::CursorToNDC(at.x, at.y, 1280, 720));
        if (at == glm::dvec2(320.0, 540.0)) EXPECT_EQ(ndc, glm::vec2(-0.5f, -0.5f));

        const auto [seen_at, cursor] = steady([&] {
            w.WindowedFrame();
            return w.world->input_manager.mouse->current_cursor;
        });
        EXPECT_EQ(cursor, glm::vec2(seen_at));

        const auto [ray_at, ray] = steady([&] { return input::GetMouseWorldPosition(*w.world, {0, 0}, {640, 1080}); });
        EXPECT_EQ(ray, input::CursorRay(ray_at, {0, 0}, {640, 1080}, free_camera::GetInstance()));
        EXPECT_EQ(input::GetMouseWorldPosition(*w.world, {2000, 2000}, {2100, 2100}), Vector3f{}) << "outside the rectangle";
    }

    // The pointer motions over the window between two frames come to the next frame's update
    // as one count and the time they took, and start over there; with the cursor hidden too,
    // where the window system moves it back to the middle after each poll. Other test programs
    // may move the shared pointer as well: counts are at least the test's own.
    TEST(WindowSystem, CountsTheCursorReportsOfEachFrameAndTheTimeTheyTook)
    {
        window_world w;
        const auto& reports = w.world->input_manager.mouse->reports;
        const auto frames_without_motion = [&] {
            for (int attempt = 0; attempt < 20; ++attempt)
            {
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
                w.WindowedFrame();
                if (reports.count == 0) return true;
            }
            return false;
        };
        const auto move_to = [&](int x, int y) {
            XWarpPointer(w.XDisplay(), 0, w.XWindow(), 0, 0, 0, 0, x, y);
            XSync(w.XDisplay(), False);
        };
        for (const int mode : {GLFW_CURSOR_NORMAL, GLFW_CURSOR_DISABLED})
        {
            const char* label = mode == GLFW_CURSOR_NORMAL ? "shown" : "hidden";
            move_to(100, 100);
            EXPECT_TRUE(frames_without_motion()) << label;
            // After the focus the pointer brought, which may pause or resume the world and with
            // it show or hide the cursor; the pointer stays in the window from here.
            w.world->SetCursorVisible(mode == GLFW_CURSOR_NORMAL);
            glfwSetInputMode(w.windows->window, GLFW_CURSOR, mode);
            EXPECT_TRUE(frames_without_motion()) << label;
            ASSERT_EQ(glfwGetInputMode(w.windows->window, GLFW_CURSOR), mode) << label;

            for (int i = 1; i <= 10; ++i)
            {
                move_to(100 + 10 * i, 100);
                std::this_thread::sleep_for(std::chrono::milliseconds(30));
            }
            w.WindowedFrame(); // its poll receives them, and the next frame reads them
            // One motion, long after the last: it took no time, whatever moved a hidden cursor
            // back meanwhile.
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            move_to(50, 50);
            w.WindowedFrame();
            EXPECT_GE(reports.count, 10u) << label;
            ASSERT_TRUE(reports.span) << label;
            EXPECT_GE(*reports.span, 0.25f) << label;
            EXPECT_LT(*reports.span, 2.0f) << label;

            w.WindowedFrame();
            EXPECT_GE(reports.count, 1u) << label;
            ASSERT_TRUE(reports.span) << label;
            EXPECT_LT(*reports.span, 0.1f) << label;
            EXPECT_TRUE(frames_without_motion()) << label << ": the count starts over each frame";
        }
    }

    // The program itself, against its own resources tree.
    struct start_failure_case
    {
        const char* label;
        std::optional<std::string> config;
        std::vector<std::string> unset;
        const char* message;
    };

    class ProgramStart : public ::testing::TestWithParam<start_failure_case> {};

    TEST_P(ProgramStart, EndsWithExitCodeOneAndSaysWhyWhenNoWindowCanOpen)
    {
        const auto& c = GetParam();
        scratch_tree tree(c.config);
        platform_test::subprocess program(platform_test::ProgramFolder() / "corvane", tree.run, c.unset);

        EXPECT_EQ(program.Wait(30s), 1);
        EXPECT_NE(program.Output().find(c.message), std::string::npos) << program.Output();
    }

    INSTANTIATE_TEST_SUITE_P(Table, ProgramStart, ::testing::Values(
        start_failure_case{"no_width", R"({"Window": "x", "Height": 720})", {}, "config.json has no Width/Height"},
        start_failure_case{"zero_height", R"({"Window": "x", "Width": 1280, "Height": 0})", {}, "Width/Height 1280 x 0 is out of range"},
        start_failure_case{"negative_width", R"({"Window": "x", "Width": -5, "Height": 720})", {}, "Width/Height -5 x 720 is out of range"},
        start_failure_case{"width_not_a_number", R"({"Window": "x", "Width": "wide", "Height": 720})", {}, "config.json has no Width/Height"},
        start_failure_case{"no_config_file", std::nullopt, {}, "config.json could not be read"},
        start_failure_case{"config_past_its_limits", R"({"Window": "x", "Width": 1280, "Height": 720, "Notes": [)"
                           "0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,"
                           "0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0]}", {},
                           "config.json could not be read"},
        start_failure_case{"no_display", small_config, {"DISPLAY", "WAYLAND_DISPLAY"}, "DISPLAY"}),
        [](const auto& info) { return std::string(info.param.label); });

    // A quit request that stops the configuration's parse is no missing size: the program ends
    // through the shut-down path, and says why.
    TEST(ProgramStart, AQuitDuringTheConfigurationParseEndsWithExitCodeZero)
    {
        // Long enough for the parse to look for a quit request before it reaches the size.
        scratch_tree tree(R"({"Notes": ")" + std::string(std::size_t{1} << 20, 'n') + R"(", "Window": "x", "Width": 1280, "Height": 720})");
        const fs::path folder = platform_test::ProgramFolder();
        platform_test::subprocess program(folder / "corvane", tree.run, {},
                                          {"LD_PRELOAD=" + (folder / "corvane_quit_on_open.so").string(), "CORVANE_QUIT_ON_OPEN=assetloading/config.json"});

        EXPECT_EQ(program.Wait(30s), 0) << program.Output();
        const std::string output = program.Output();
        EXPECT_NE(output.find("config.json\" stopped at byte"), std::string::npos) << output;
        EXPECT_NE(output.find("Start-up stopped before the scripting_system was made: asked to quit"), std::string::npos) << output;
        EXPECT_NE(output.find("Quit signal received: shutting down"), std::string::npos) << output;
        EXPECT_EQ(output.find("The window cannot open"), std::string::npos) << output;
    }

    // How a player or the system asks the running game to end.
    struct quit_case
    {
        const char* label;
        int signal; // 0: the window's close button
        const char* line;
    };

    // The program's window once it shows, within a minute; none if the program ends first.
    std::optional<::Window> WindowOf(Display* display, platform_test::subprocess& program)
    {
        std::optional<::Window> window;
        const auto deadline = std::chrono::steady_clock::now() + 60s;
        while (!window && std::chrono::steady_clock::now() < deadline && !program.Wait(0ms))
        {
            window = platform_test::x11::FindWindowOf(display, program.Pid());
            if (!window) std::this_thread::sleep_for(50ms);
        }
        return window;
    }

    class ProgramRun : public ::testing::TestWithParam<quit_case> {};

    TEST_P(ProgramRun, EndsWithExitCodeZeroAndOneShutDownLine)
    {
        const auto& c = GetParam();
        platform_test::subprocess program(platform_test::ProgramFolder() / "corvane", platform_test::ProgramFolder());
        Display* display = OpenDisplay();
        ASSERT_NE(display, nullptr);

        const std::optional<::Window> window = WindowOf(display, program);
        ASSERT_TRUE(window.has_value()) << program.Output();
        // Let it run some frames, so the request meets the running main loop.
        std::this_thread::sleep_for(500ms);
        if (c.signal)
            ::kill(program.Pid(), c.signal);
        else
            platform_test::x11::Close(display, *window);

        EXPECT_EQ(program.Wait(60s), 0) << program.Output();
        const std::string output = program.Output();
        EXPECT_NE(output.find(c.line), std::string::npos) << output;
        int shut_down_lines = 0;
        for (auto at = output.find("hutting down"); at != std::string::npos; at = output.find("hutting down", at + 1)) ++shut_down_lines;
        EXPECT_EQ(shut_down_lines, 1) << output;
        // The game carries the editor system, whose logger stays silent outside the editor.
        EXPECT_EQ(output.find("Editor Loaded"), std::string::npos) << output;
        XCloseDisplay(display);
    }

    INSTANTIATE_TEST_SUITE_P(Table, ProgramRun, ::testing::Values(
        quit_case{"close_button", 0, "] Shutting down"},
        quit_case{"sigterm", SIGTERM, "Quit signal received: shutting down"},
        quit_case{"sigint", SIGINT, "Quit signal received: shutting down"}),
        [](const auto& info) { return std::string(info.param.label); });

    // Pipes in place of the C# assembly and named like a save journal beside the first scene:
    // each refused by name at start-up, and the game runs on and ends on SIGTERM.
    TEST(ProgramStartWithPipes, NamesEachPipeRunsAndEndsOnSigterm)
    {
        scratch_tree tree(std::string{small_config});
        const fs::path resources = tree.root / "resources";
        const fs::path shipped = platform_test::ProgramFolder() / ".." / ".." / "resources";
        for (const char* folder : {"shaders", "models", "textures", "fonts", "soundbank", "dialogue"})
            fs::create_directory_symlink(fs::canonical(shipped / folder), resources / folder);
        fs::create_directories(resources / "scenes");
        std::ofstream(resources / "stateloading" / "StateList.json")
            << R"({"First": "../../resources/scenes/First.json", "First": "../../resources/scenes/First_EntityInfo.json", )"
            << R"("First": "../../resources/scenes/First.texture"})";
        ASSERT_EQ(::mkfifo((resources / "scenes" / "First.json.4999999.1.commit").c_str(), 0600), 0);
        fs::create_directories(tree.run / "Dependencies");
        ASSERT_EQ(::mkfifo((tree.run / "Dependencies" / "Scriptlib.dll").c_str(), 0600), 0);

        platform_test::subprocess program(platform_test::ProgramFolder() / "corvane", tree.run);
        Display* display = XOpenDisplay(nullptr);
        ASSERT_NE(display, nullptr);
        const std::optional<::Window> window = WindowOf(display, program);
        XCloseDisplay(display);
        ASSERT_TRUE(window.has_value()) << program.Output();
        // The journal is met when the first scene loads; a quit request before then would stop
        // start-up ahead of it, so the signal waits for the scene.
        const std::string journal_refused = "First.json.4999999.1.commit\" refused: it cannot be read (it is not a regular file)";
        const auto deadline = std::chrono::steady_clock::now() + 20s;
        while (program.Output().find(journal_refused) == std::string::npos && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(50ms);
        ::kill(program.Pid(), SIGTERM);

        EXPECT_EQ(program.Wait(10s), 0) << program.Output();
        const std::string output = program.Output();
        EXPECT_NE(output.find("Dependencies/Scriptlib.dll\": it is not a regular file"), std::string::npos) << output;
        EXPECT_NE(output.find(journal_refused), std::string::npos) << output;
    }
}
