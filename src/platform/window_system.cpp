#include "platform/window_system.h"

#include "ecs/coordinator.h"
#include "platform/button_event_times.h"
#include "platform/input_focus.h"
#include "platform/quit_request.h"
#include "platform/window_size.h"
#include "serialization/json_reader.h"

#include <GL/glew.h>
#include <GLFW/glfw3.h>
#include <spdlog/spdlog.h>

#include <array>
#include <chrono>
#include <cstdlib>
#include <string_view>

namespace
{
    // GLFW's joystick callback is global and carries no window, so it reaches the window
    // system that installed it through here.
    window_system* joystick_owner = nullptr;

    // Losing focus in a level leaves pausing to the game's own pause menu.
    constexpr std::array<std::string_view, 3> level_scenes{"LevelOne", "LevelTwo", "LevelThree"};

    window_system* OwnerOf(GLFWwindow* window)
    {
        return window ? static_cast<window_system*>(glfwGetWindowUserPointer(window)) : nullptr;
    }

    const char* LastGlfwError()
    {
        const char* text = nullptr;
        glfwGetError(&text);
        return text ? text : "GLFW gave no reason";
    }

    [[noreturn]] void EndProcess()
    {
        spdlog::default_logger()->flush();
        std::exit(1);
    }

    // A window larger than the display cannot be shown (the X server refuses one beyond its own
    // limits outright, ending the program), and one smaller than the editor's panels need
    // cannot be used.
    void FitConfiguredSize(engine& config)
    {
        const corvane::platform::window_size asked{config.Width, config.Height};
        const corvane::platform::window_size largest = corvane::platform::LargestWindowSize();
        const corvane::platform::window_size fitted = corvane::platform::ClampWindowSize(asked, largest);
        if (fitted == asked) return;
        spdlog::warn("config.json asks for a {} x {} window; windows go from {} x {} to the display's {} x {}: the window opens at {} x {} ({})",
                     asked.width, asked.height, corvane::platform::smallest_window.width, corvane::platform::smallest_window.height,
                     largest.width, largest.height, fitted.width, fitted.height, window_system::config_path);
        config.Width = fitted.width;
        config.Height = fitted.height;
    }
}

window_system::~window_system()
{
    // Normally gone with the terminate hook; a window system destroyed without it must not
    // leave GLFW pointing at it.
    if (window) OnTerminate();
}

void window_system::OnSystemCreated()
{
    fullscreen = false;
    first_frame_done = false;
    config.Coordinator = &coordinator;

    if (!glfwInit())
    {
        spdlog::critical("The window system could not start GLFW: {}", LastGlfwError());
        EndProcess();
    }

    glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 4);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 5);
    glfwWindowHint(GLFW_OPENGL_PROFILE, GLFW_OPENGL_CORE_PROFILE);
    glfwWindowHint(GLFW_DOUBLEBUFFER, GLFW_TRUE);
    glfwWindowHint(GLFW_RED_BITS, 8);
    glfwWindowHint(GLFW_GREEN_BITS, 8);
    glfwWindowHint(GLFW_BLUE_BITS, 8);
    glfwWindowHint(GLFW_ALPHA_BITS, 8);
    glfwWindowHint(GLFW_REFRESH_RATE, GLFW_DONT_CARE);
    glfwWindowHint(GLFW_RESIZABLE, GLFW_TRUE);

    bool size_given = false;
    bool read = false;
    {
        corvane::serial::json_reader reader(config_path, engine::file_limits);
        // The reader said so; the systems after this one are not made, and the shut-down path
        // ends the program as any quit does.
        if (reader.AskedToQuit())
        {
            glfwTerminate();
            return;
        }
        if (reader.IsLoaded()) corvane::serial::ReadObject(config, reader.document);
        const auto number = [&reader](const char* name) {
            const auto member = reader.document.FindMember(name);
            return member != reader.document.MemberEnd() && member->value.IsNumber();
        };
        read = reader.IsLoaded();
        size_given = read && number("Width") && number("Height");
    }

    // GLFW refuses a window smaller than 1 x 1; say which file is at fault rather than
    // passing GLFW's less helpful complaint on.
    if (config.Width < 1 || config.Height < 1)
    {
        if (size_given)
            spdlog::critical("The window cannot open: config.json's Width/Height {} x {} is out of range: each must be at least 1 ({})", config.Width,
                             config.Height, config_path);
        else if (!read)
            spdlog::critical("The window cannot open: config.json could not be read ({})", config_path);
        else
            spdlog::critical("The window cannot open: config.json has no Width/Height ({})", config_path);
        glfwTerminate();
        EndProcess();
    }

    FitConfiguredSize(config);

    window = glfwCreateWindow(config.Width, config.Height, config.Window.c_str(), nullptr, nullptr);
    if (!window)
    {
        spdlog::critical("The window could not be created: {}", LastGlfwError());
        glfwTerminate();
        EndProcess();
    }

    glfwMakeContextCurrent(window);
    glfwSetInputMode(window, GLFW_CURSOR, GLFW_CURSOR_NORMAL);
    // The world's idea of the cursor starts as the window's: else a level first in the scene
    // list, hiding the cursor as it starts, finds it hidden already and leaves it free.
    coordinator.cursor_visible = true;
    glfwSetWindowUserPointer(window, this);

    glfwSetKeyCallback(window, KeyCallback);
    glfwSetMouseButtonCallback(window, MouseButtonCallback);
    glfwSetCursorPosCallback(window, CursorPosCallback);
    joystick_owner = this;
    glfwSetJoystickCallback(JoystickCallback);
    glfwSetWindowCloseCallback(window, CloseCallback);
    glfwSetWindowMaximizeCallback(window, MaximizeCallback);

    // A gamepad already plugged in is used from the start; later ones arrive by callback.
    if (auto* gamepad = coordinator.input_manager.gamepad)
    {
        for (int joystick = GLFW_JOYSTICK_1; joystick <= GLFW_JOYSTICK_LAST; ++joystick)
        {
            if (glfwJoystickPresent(joystick))
            {
                gamepad->joystick_id = joystick;
                break;
            }
        }
    }

    glewExperimental = GL_TRUE;
    if (const GLenum result = glewInit(); result != GLEW_OK)
        spdlog::warn("Not every OpenGL function could be loaded: {}", reinterpret_cast<const char*>(glewGetErrorString(result)));

    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glViewport(0, 0, config.Width, config.Height);
    screen_width = static_cast<u32>(config.Width);
    screen_height = static_cast<u32>(config.Height);

    glfwSetWindowFocusCallback(window, FocusCallback);
    glfwSetFramebufferSizeCallback(window, FramebufferSizeCallback);

    // A long load asks between its files whether the close button was pressed meanwhile. Polling
    // is not free: often enough that a click is answered well within a second, no more.
    corvane::platform::SetWindowCloseCheck([this, last_poll = std::chrono::steady_clock::time_point{}]() mutable {
        if (!window) return false;
        const auto now = std::chrono::steady_clock::now();
        if (now - last_poll >= std::chrono::milliseconds(50))
        {
            last_poll = now;
            glfwPollEvents();
        }
        return glfwWindowShouldClose(window) == GLFW_TRUE;
    });
}

void window_system::OnUpdate()
{
    // Transitions of the events polled last frame become events and actions before this
    // frame's events arrive.
    coordinator.input_manager.Update();
    if (!window) return;
    for (const auto& watch : before_poll) watch();
    NoteWaitingMotions();
    const f64 poll_time = NoteWaitingKeys();
    glfwPollEvents();
    // The keys' frame ends at the poll that delivered its events.
    if (auto* keyboard = coordinator.input_manager.keyboard) keyboard->times.EndFrame(poll_time);
    if (taking_focus)
    {
        taking_focus = false;
        // The poll passed over every loss since the take, another program's taking the focus
        // among them: only the display still tells whether the window kept it.
        if (corvane::platform::InputFocusHolder(window) != corvane::platform::focus_holder::window) OnFocus(false);
    }
    if (!first_frame_done)
    {
        first_frame_done = true;
        // The window's first mapping reports its focus lost and at once regained, while the
        // systems are made or in the poll above: in a level first in the scene list that loss
        // would open the level behind its pause menu. A window still without focus pauses.
        if (has_focus) coordinator.focus_pause_request = false;
        ToggleFullscreen();
    }
}

// How long the motion reported by the poll took: the callbacks tell no times.
void window_system::NoteWaitingMotions()
{
    const std::vector<corvane::platform::motion_stamp> motions = corvane::platform::WaitingMotionStamps(window);
    // Most frames have no motion waiting: the window's size costs a round trip to the server.
    if (motions.empty()) return;
    std::optional<glm::ivec2> warp_point;
    // A hidden cursor is kept on the middle of the window by moving it back there after each poll.
    if (glfwGetInputMode(window, GLFW_CURSOR) == GLFW_CURSOR_DISABLED)
    {
        int width = 0, height = 0;
        glfwGetWindowSize(window, &width, &height);
        warp_point = glm::ivec2{width / 2, height / 2};
    }
    cursor_reports.NoteWaitingMotions(motions, warp_point);
}

// When the key events the poll brings happened; the moment of the poll on the window's clock.
f64 window_system::NoteWaitingKeys()
{
    const std::vector<corvane::platform::key_stamp> keys = corvane::platform::WaitingKeyStamps(window);
    // Reading the server's clock costs a round trip: only for frames with keys pressed or let go.
    const std::optional<u32> server_now = keys.empty() ? std::nullopt : corvane::platform::ServerTime(window);
    const f64 poll_time = glfwGetTime();
    if (server_now)
        key_times.Expect(keys, *server_now, poll_time);
    else
        key_times.Expect();
    return poll_time;
}

void window_system::ShowCursor(bool visible)
{
    if (!window) return;
    // GLFW holds a hidden cursor only while the window has the X input focus itself. Without a
    // window manager the focus may rest on the pointer's root, which tells the window it is
    // focused while it is under the pointer: the hidden cursor would then be neither held nor
    // reported. A window that counts itself focused takes the focus it should have, but only
    // where no program holds it: a program that does took it from the window, and the loss is
    // on its way to the next poll.
    if (!visible && has_focus && corvane::platform::InputFocusHolder(window) == corvane::platform::focus_holder::nobody)
    {
        taking_focus = true;
        corvane::platform::TakeInputFocus(window);
    }
    glfwSetInputMode(window, GLFW_CURSOR, visible ? GLFW_CURSOR_NORMAL : GLFW_CURSOR_DISABLED);
}

void window_system::OnTerminate()
{
    corvane::platform::SetWindowCloseCheck({});
    if (window)
        for (auto closing = context_closing.rbegin(); closing != context_closing.rend(); ++closing) (*closing)();
    context_closing.clear();
    if (joystick_owner == this)
    {
        glfwSetJoystickCallback(nullptr);
        joystick_owner = nullptr;
    }
    window = nullptr;
    glfwTerminate();
}

void window_system::ToggleFullscreen()
{
    if (!window) return;
    if (fullscreen)
    {
        screen_width = static_cast<u32>(config.Width);
        screen_height = static_cast<u32>(config.Height);
        fullscreen = false;
        // The maximised window's size at the usual place would leave its right side, and its
        // close button, beyond the display: it is moved, and shrunk, to fit.
        LeaveFullscreen(MaximisedSize());
        return;
    }
    fullscreen = true;
    screen_width = fullscreen_width;
    screen_height = fullscreen_height;
    OnMaximize(true);
    glfwSetWindowMonitor(window, glfwGetPrimaryMonitor(), 0, 0, fullscreen_width, fullscreen_height, GLFW_DONT_CARE);
    // A monitor without a 1920 x 1080 mode gives another size: the configuration and the
    // render targets must describe the window as it is.
    FollowRealSize();
    glfwSwapInterval(1);
}

corvane::platform::window_area window_system::LeaveFullscreen(corvane::platform::window_size size)
{
    fullscreen = false;
    maximized = false;
    const corvane::platform::window_area place = corvane::platform::PlaceWindow(size, corvane::platform::DisplayWorkArea(), windowed_position);
    config.Width = place.width;
    config.Height = place.height;
    glfwSetWindowMonitor(window, nullptr, place.x, place.y, config.Width, config.Height, GLFW_DONT_CARE);
    ResizeFramebuffers();
    glfwSwapInterval(1);
    return place;
}

corvane::platform::window_area window_system::ResizeWindow(corvane::platform::window_size size)
{
    if (window && fullscreen)
    {
        screen_width = static_cast<u32>(size.width);
        screen_height = static_cast<u32>(size.height);
        return LeaveFullscreen(size);
    }
    // A maximised window keeps the size the window manager gave it.
    if (window && maximized) glfwRestoreWindow(window);
    maximized = false;
    corvane::platform::window_area place{0, 0, size.width, size.height};
    if (window)
    {
        // Grown where it stands, a window near the display's edge would reach past it.
        glfwGetWindowPos(window, &place.x, &place.y);
        place = corvane::platform::FitWindow(place, corvane::platform::DisplayWorkArea());
        glfwSetWindowMonitor(window, nullptr, place.x, place.y, place.width, place.height, GLFW_DONT_CARE);
    }
    config.Width = place.width;
    config.Height = place.height;
    ResizeFramebuffers();
    return place;
}

corvane::platform::window_size window_system::MaximisedSize() const
{
    const GLFWvidmode* mode = glfwGetVideoMode(glfwGetPrimaryMonitor());
    if (!mode) return {config.Width, config.Height};
    return {mode->width, fullscreen ? mode->height : mode->height - taskbar_allowance};
}

void window_system::OnMaximize(bool maximize)
{
    if (!window) return;
    maximized = maximize;
    if (maximize)
    {
        const corvane::platform::window_size size = MaximisedSize();
        config.Width = size.width;
        config.Height = size.height;
    }
    else
    {
        glfwRestoreWindow(window);
        glfwGetWindowSize(window, &config.Width, &config.Height);
    }
    if (config.Width > 0 && config.Height > 0) glfwSetWindowSize(window, config.Width, config.Height);
    ResizeFramebuffers();
}

void window_system::FollowRealSize()
{
    int width = 0, height = 0;
    glfwGetFramebufferSize(window, &width, &height);
    OnFramebufferSize(width, height);
}

// The size the frame is drawn at follows the window's framebuffer, whoever changed it; a
// minimised window (0 x 0) keeps the last size rather than drawing into nothing.
void window_system::OnFramebufferSize(int width, int height)
{
    if (width < 1 || height < 1) return;
    if (width == config.Width && height == config.Height) return;
    config.Width = width;
    config.Height = height;
    ResizeFramebuffers();
}

void window_system::ResizeFramebuffers()
{
    if (framebuffer_resizer && config.Width > 0 && config.Height > 0)
        framebuffer_resizer(static_cast<u32>(config.Width), static_cast<u32>(config.Height));
}

void window_system::OnFocus(bool focused)
{
    if (focused == has_focus || (!focused && taking_focus)) return;
    has_focus = focused;

    const std::string scene = coordinator.scene_manager.CurrentName();
    bool in_level = false;
    for (const auto level : level_scenes) in_level = in_level || scene == level;

    if (!focused)
    {
        if (in_level)
        {
            coordinator.focus_pause_request = true;
            return;
        }
        if (coordinator.paused)
        {
            paused_before_focus_loss = true;
            return;
        }
        paused_before_focus_loss = false;
        coordinator.SetPaused(true);
        return;
    }
    if (in_level || paused_before_focus_loss) return;
    coordinator.SetPaused(false);
}

void window_system::KeyCallback(GLFWwindow* window, int key, int scancode, int action, int)
{
    window_system* self = OwnerOf(window);
    if (!self || !self->coordinator.input_manager.keyboard) return;
    const bool down = action == GLFW_PRESS || action == GLFW_REPEAT;
    self->coordinator.input_manager.keyboard->Report(key, down, self->key_times.TimeOf(scancode, down));
}

void window_system::MouseButtonCallback(GLFWwindow* window, int button, int action, int)
{
    window_system* self = OwnerOf(window);
    if (!self || !self->coordinator.input_manager.mouse) return;
    self->coordinator.input_manager.mouse->SetCurrent(button, action == GLFW_PRESS);
}

void window_system::CursorPosCallback(GLFWwindow* window, double x, double y)
{
    if (window_system* self = OwnerOf(window)) self->cursor_reports.Report({x, y});
}

void window_system::JoystickCallback(int joystick, int event)
{
    if (!joystick_owner) return;
    auto* gamepad = joystick_owner->coordinator.input_manager.gamepad;
    if (!gamepad) return;
    if (event == GLFW_CONNECTED)
        gamepad->joystick_id = joystick;
    else if (event == GLFW_DISCONNECTED && joystick == gamepad->joystick_id)
        gamepad->Disconnect();
}

void window_system::CloseCallback(GLFWwindow* window)
{
    window_system* self = OwnerOf(window);
    if (!self) return;
    if (self->close_guard && self->close_guard())
    {
        glfwSetWindowShouldClose(window, GLFW_FALSE);
        return;
    }
    // The same as the scripts' quit: the main loop ends after this frame and shuts down.
    self->coordinator.running = false;
}

void window_system::MaximizeCallback(GLFWwindow* window, int maximized)
{
    if (window_system* self = OwnerOf(window)) self->OnMaximize(maximized == GLFW_TRUE);
}

void window_system::FocusCallback(GLFWwindow* window, int focused)
{
    if (window_system* self = OwnerOf(window)) self->OnFocus(focused == GLFW_TRUE);
}

void window_system::FramebufferSizeCallback(GLFWwindow* window, int width, int height)
{
    if (window_system* self = OwnerOf(window)) self->OnFramebufferSize(width, height);
}

void Toggle_Fullscreen::OnAction(const f32&)
{
    if (window_system* windows = coordinator.GetSystem<window_system>()) windows->ToggleFullscreen();
}
