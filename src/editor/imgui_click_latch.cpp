#include "editor/imgui_click_latch.h"

#include <imgui.h>

#include <algorithm>
#include <limits>

namespace corvane::editor
{
    namespace
    {
        float Squared(float value) { return value * value; }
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

    bool imgui_click_latch::Take(const button_event& event, const ImGuiIO& io)
    {
        if (event.button < 0 || event.button >= button_count) return true; // ImGui has no place for it
        button_state& state = m_buttons[static_cast<std::size_t>(event.button)];
        if (state.shown_down)
        {
            // Held: up to and including its release. Pressed and let go within the last frame:
            // this one shows it up, and later presses wait.
            if (!state.down) return false;
            state.down = event.press;
            return true;
        }
        state.down = event.press;
        if (event.press)
        {
            CountPress(state, event, io);
            state.click = event;
        }
        return true;
    }

    void imgui_click_latch::ShowFrame(ImGuiIO& io)
    {
        // ImGui's clock for the frame about to begin.
        const double frame_time = ImGui::GetTime() + io.DeltaTime;
        // The left button last, so a click of it decides where the cursor is seen.
        for (int button = button_count - 1; button >= 0; --button)
        {
            button_state& state = m_buttons[static_cast<std::size_t>(button)];
            const std::optional<button_event> click = state.click;
            state.click.reset();
            const bool down = state.shown_down ? state.down : click.has_value() || state.down;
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
    }
}
