#pragma once
#include "components/engine_config.h"
#include "ecs/system.h"
#include "platform/cursor_report_counter.h"
#include "platform/input_action.h"
#include "platform/key_event_clock.h"
#include "platform/window_size.h"

#include <functional>
#include <vector>

struct GLFWwindow;

// Owns the one window and its OpenGL 4.5 core context, feeds the window's input into the
// input devices and polls the window's events once a frame, after the input manager's update.
// Creating it opens the window, or ends the process with exit code 1 when it cannot; asked to
// quit while it reads the configuration, it opens none, and start-up ends there.
struct window_system : corvane::system::instance
{
    static constexpr auto typedef_v = corvane::system::type::update{.guid = 0x2a989ef1891694b1, .name = "window_system"};

    static constexpr const char* config_path = "../../resources/assetloading/config.json";
    // The size asked for in full screen; the window takes the nearest the monitor offers.
    static constexpr u32 fullscreen_width = 1920;
    static constexpr u32 fullscreen_height = 1080;
    // A maximised window leaves room for the desktop's task bar.
    static constexpr i32 taskbar_allowance = 70;
    static constexpr i32 windowed_position = 250;

    using corvane::system::instance::instance;
    ~window_system();

    void OnSystemCreated();
    void OnUpdate();
    void OnTerminate();

    // Between a window and full screen on the primary monitor; the configured size follows.
    // The window comes back as a maximised one (the monitor's width, its height less the task
    // bar's allowance) at the usual place, moved and shrunk to fit inside the display's work area.
    void ToggleFullscreen();
    // The window at this size (already within the allowed sizes), its render targets too; from
    // full screen, a window of this size. The window is moved, then shrunk, to stay whole inside
    // the display's work area; its place and size are returned.
    corvane::platform::window_area ResizeWindow(corvane::platform::window_size size);

    // The cursor shown over the window, or hidden and held in the window's middle, where each
    // motion turns the camera.
    void ShowCursor(bool visible);

    // The cursor positions the window reported since the last call; the input manager takes
    // them once a frame.
    corvane::input::device::cursor_reports TakeCursorReports() noexcept { return cursor_reports.Take(); }

    // The window's GLFW callbacks; each finds its window system through the window.
    static void KeyCallback(GLFWwindow* window, int key, int scancode, int action, int mods);
    static void MouseButtonCallback(GLFWwindow* window, int button, int action, int mods);
    static void CursorPosCallback(GLFWwindow* window, double x, double y);
    static void JoystickCallback(int joystick, int event);
    static void CloseCallback(GLFWwindow* window);
    static void MaximizeCallback(GLFWwindow* window, int maximized);
    static void FocusCallback(GLFWwindow* window, int focused);
    static void FramebufferSizeCallback(GLFWwindow* window, int width, int height);

    bool fullscreen = false;
    // The size asked for at the last mode switch.
    u32 screen_width = 0;
    u32 screen_height = 0;
    bool first_frame_done = false;
    GLFWwindow* window = nullptr;
    // Title and size; after start-up the size follows the window.
    engine config;
    // Set when a menu lost focus while the game was already paused, so regaining focus
    // leaves the game paused.
    bool paused_before_focus_loss = false;
    // The focus as last reported. The window system may report one change twice (a second
    // "lost" once the pause has released the cursor), and only a change may pause or resume.
    bool has_focus = true;
    // Set from the window taking the input focus itself until the poll that brings the change:
    // leaving the pointer's root for its own focus, the window is told it lost the focus and at
    // once regained it, and that loss would pause the game it was taken for. A loss after the
    // take is told by the display itself once that poll is done.
    bool taking_focus = false;
    // Maximised by the window manager, which then keeps the size: a size asked for restores it.
    bool maximized = false;

    // Told the new size whenever the window's framebuffer is resized (by a mode switch, the
    // window manager or the user dragging its edge); the renderer sets it to resize its render
    // targets, so the frame always fills the window.
    std::function<void(u32 width, u32 height)> framebuffer_resizer;
    // Asked when the window manager asks to close the window: true when the request is taken
    // up elsewhere (the editor asks first) and the program keeps running; otherwise the main
    // loop ends after this frame.
    std::function<bool()> close_guard;
    // Called at shut-down while the context still exists, latest first, so GL objects and
    // window callbacks that outlive the window (the renderer's, the editor's interface
    // back-ends) can be released before the window library ends.
    std::vector<std::function<void()>> context_closing;
    // Called right before each poll of the window's events: the editor notes when the mouse
    // events waiting there happened, which the callbacks do not tell.
    std::vector<std::function<void()>> before_poll;
    corvane::platform::cursor_report_counter cursor_reports;
    corvane::platform::key_event_clock key_times;

private:
    void NoteWaitingMotions();
    f64 NoteWaitingKeys();
    void OnMaximize(bool maximize);
    // What the maximise handler gives: the monitor's size, less the task bar's allowance in a window.
    corvane::platform::window_size MaximisedSize() const;
    corvane::platform::window_area LeaveFullscreen(corvane::platform::window_size size);
    void OnFocus(bool focused);
    void ResizeFramebuffers();
    void FollowRealSize();
    void OnFramebufferSize(int width, int height);
};

// Switches the window between windowed and full screen.
struct Toggle_Fullscreen : corvane::input::action::instance
{
    static constexpr corvane::input::action::type::info typedef_v{.guid = 0xe009e74cb9454afb, .name = "Toggle_Fullscreen"};

    using corvane::input::action::instance::instance;

    void OnAction(const f32& dt);
};
