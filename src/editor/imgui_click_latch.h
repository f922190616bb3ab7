#pragma once
#include "platform/button_event_times.h"

#include <array>
#include <deque>
#include <optional>
#include <vector>

struct GLFWwindow;
struct ImGuiIO;

namespace corvane::editor
{
    // Dear ImGui 1.86 looks at the mouse buttons once a frame and times double-clicks by its
    // frame clock. At a few frames a second two clicks inside one frame look like one, two
    // clicks in successive frames look too far apart, and a click whose release and next press
    // fall between the same two frames merges with it into one long press. The latch stands in
    // front of the back-end's button callback and keeps every press and release with the time
    // the display server gave it (or, lacking one, the time the window reported it) and the
    // cursor's place. Each frame it shows ImGui the buttons so that:
    // - every press after an up frame is a click, counted (1, 2 for a double-click, ...) by the
    //   events' times and places with ImGui's own double-click time and distance; presses inside
    //   one frame make one click, counted as the last of them;
    // - a press that follows a release the previous frame could not show waits one frame, so
    //   ImGui sees the button go up between the two clicks;
    // - a click is seen where the button went down, wherever the cursor is by the frame.
    class imgui_click_latch
    {
    public:
        static constexpr int button_count = 5; // the size of ImGui 1.86's io.MouseDown

        imgui_click_latch() = default;
        ~imgui_click_latch();
        imgui_click_latch(const imgui_click_latch&) = delete;
        imgui_click_latch& operator=(const imgui_click_latch&) = delete;

        // After the back-end has installed its callbacks. One window has a latch at a time.
        void Install(GLFWwindow* window);
        // Before the back-end puts the window's own callbacks back.
        void Uninstall();

        // Right before the window's events are polled: notes the times of the button events
        // waiting to be polled.
        void WatchWaitingEvents();
        // One button event as the window reports it, at `seconds` on the program's clock.
        void OnButton(int button, int action, double seconds, float x, float y);
        void OnButton(int button, int action, double seconds, float x, float y, std::optional<u32> server_milliseconds);

        // Between the back-end's new frame and ImGui's.
        void BeginFrame(ImGuiIO& io);
        // Clicks made while the editor draws no frames are old by the time it does.
        void Forget();

    private:
        struct button_event
        {
            bool press = false;
            double seconds = 0.0;
            std::optional<u32> server_milliseconds;
            float x = 0.0f;
            float y = 0.0f;
        };
        struct button_state
        {
            std::deque<button_event> waiting;
            bool shown_down = false; // as the last frame showed it
            bool down = false;       // after the last event shown
            int clicks = 0;          // quick presses in a row so far
            std::optional<button_event> last_press;
        };

        static double SecondsBetween(const button_event& earlier, const button_event& later);
        void CountPress(button_state& state, const button_event& press, const ImGuiIO& io);
        // The button as this frame shows it, and the press it shows as a click, if any.
        std::optional<button_event> TakeFrame(button_state& state, const ImGuiIO& io, bool& down);

        std::array<button_state, button_count> m_buttons;
        std::vector<platform::button_stamp> m_stamps;
        GLFWwindow* m_window = nullptr;
    };
}
