#include "editor/imgui_click_latch.h"

#include <GLFW/glfw3.h>
#include <imgui.h>

#include <algorithm>
#include <limits>

namespace corvane::editor
{
    namespace
    {
        // GLFW's callbacks carry no pointer of their own (the window's belongs to the window
        // system), so the one installed latch is found here.
        imgui_click_latch* installed_click_latch = nullptr;
        GLFWmousebuttonfun next_button_callback = nullptr;

        float Squared(float value) { return value * value; }

        void LatchButton(GLFWwindow* window, int button, int action, int mods)
        {
            if (installed_click_latch)
            {
                double x = 0.0, y = 0.0;
                glfwGetCursorPos(window, &x, &y);
                installed_click_latch->OnButton(button, action, glfwGetTime(), static_cast<float>(x), static_cast<float>(y));
            }
            if (next_button_callback) next_button_callback(window, button, action, mods);
        }
    }

    imgui_click_latch::~imgui_click_latch()
    {
        // A window already gone took its callbacks with it: only the pointer to this is left.
        if (installed_click_latch != this) return;
        installed_click_latch = nullptr;
        next_button_callback = nullptr;
    }

    void imgui_click_latch::Install(GLFWwindow* window)
    {
        if (!window) return;
        m_window = window;
        next_button_callback = glfwSetMouseButtonCallback(window, LatchButton);
        installed_click_latch = this;
    }

    void imgui_click_latch::Uninstall()
    {
        if (installed_click_latch != this) return;
        if (m_window) glfwSetMouseButtonCallback(m_window, next_button_callback);
        installed_click_latch = nullptr;
        next_button_callback = nullptr;
        m_window = nullptr;
    }

    void imgui_click_latch::WatchWaitingEvents()
    {
        // Stamps left from the last poll belong to events it did not deliver to this window.
        m_stamps = platform::WaitingButtonStamps(m_window);
    }

    void imgui_click_latch::OnButton(int button, int action, double seconds, float x, float y)
    {
        std::optional<u32> server_milliseconds;
        const bool press = action == GLFW_PRESS;
        const auto stamp = std::find_if(m_stamps.begin(), m_stamps.end(), [&](const platform::button_stamp& s) { return s.button == button && s.press == press; });
        if (stamp != m_stamps.end())
        {
            server_milliseconds = stamp->milliseconds;
            m_stamps.erase(m_stamps.begin(), stamp + 1);
        }
        OnButton(button, action, seconds, x, y, server_milliseconds);
    }

    void imgui_click_latch::OnButton(int button, int action, double seconds, float x, float y, std::optional<u32> server_milliseconds)
    {
        if (button < 0 || button >= button_count || (action != GLFW_PRESS && action != GLFW_RELEASE)) return;
        m_buttons[static_cast<std::size_t>(button)].waiting.push_back({action == GLFW_PRESS, seconds, server_milliseconds, x, y});
    }

    double imgui_click_latch::SecondsBetween(const button_event& earlier, const button_event& later)
    {
        // The server's clock wraps; the difference of two of its times does not mind.
        if (earlier.server_milliseconds && later.server_milliseconds)
            return static_cast<u32>(*later.server_milliseconds - *earlier.server_milliseconds) / 1000.0;
        return later.seconds - earlier.seconds;
    }

    void imgui_click_latch::CountPress(button_state& state, const button_event& press, const ImGuiIO& io)
    {
        const bool again = state.last_press && SecondsBetween(*state.last_press, press) < io.MouseDoubleClickTime &&
                           Squared(press.x - state.last_press->x) + Squared(press.y - state.last_press->y) <
                               Squared(io.MouseDoubleClickMaxDist);
        state.clicks = again ? state.clicks + 1 : 1;
        state.last_press = press;
    }

    std::optional<imgui_click_latch::button_event> imgui_click_latch::TakeFrame(button_state& state, const ImGuiIO& io, bool& down)
    {
        std::optional<button_event> click;
        if (state.shown_down && !state.down)
        {
            // Pressed and let go within the last frame: this one shows it up; later presses wait.
            down = false;
            return click;
        }
        if (state.shown_down)
        {
            // Held: up to and including its release.
            while (!state.waiting.empty() && state.down)
            {
                state.down = state.waiting.front().press;
                state.waiting.pop_front();
            }
            down = state.down;
            return click;
        }
        while (!state.waiting.empty())
        {
            const button_event event = state.waiting.front();
            state.waiting.pop_front();
            state.down = event.press;
            if (!event.press) continue;
            CountPress(state, event, io);
            click = event;
        }
        down = click.has_value() || state.down;
        return click;
    }

    void imgui_click_latch::BeginFrame(ImGuiIO& io)
    {
        // ImGui's clock for the frame about to begin.
        const double frame_time = ImGui::GetTime() + io.DeltaTime;
        // The left button last, so a click of it decides where the cursor is seen.
        for (int button = button_count - 1; button >= 0; --button)
        {
            button_state& state = m_buttons[static_cast<std::size_t>(button)];
            bool down = false;
            const std::optional<button_event> click = TakeFrame(state, io, down);
            state.shown_down = down;
            io.MouseDown[button] = down;
            if (!click) continue;
            io.MousePos = ImVec2(click->x, click->y);
            // ImGui counts this click as one more of a row when the last one was this very
            // moment, at this place, and as the first otherwise: its count comes out as ours.
            io.MouseClickedPos[button] = io.MousePos;
            io.MouseClickedLastCount[button] = static_cast<ImU16>(std::max(state.clicks - 1, 0));
            io.MouseClickedTime[button] = state.clicks > 1 ? frame_time : -std::numeric_limits<double>::max();
        }
    }

    void imgui_click_latch::Forget()
    {
        for (button_state& state : m_buttons) state = {};
        m_stamps.clear();
    }
}
