#include "editor/imgui_click_latch.h"

#include "editor/imgui_pointer_reach.h"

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

    bool imgui_click_latch::Repeats(const button_state& state, const button_event& press, const ImGuiIO& io)
    {
        return state.last_press && SecondsBetween(*state.last_press, press) < io.MouseDoubleClickTime &&
               Squared(press.x - state.last_press->x) + Squared(press.y - state.last_press->y) < Squared(io.MouseDoubleClickMaxDist);
    }

    void imgui_click_latch::CountPress(button_state& state, const button_event& press, const ImGuiIO& io)
    {
        state.clicks = Repeats(state, press, io) ? state.clicks + 1 : 1;
        state.last_press = press;
    }

    bool imgui_click_latch::FitsFrame(const button_state& state, const button_event& press, const ImGuiIO& io) const
    {
        // What another button does in this frame may open what the press aims at.
        for (const button_state& other : m_buttons)
            if (&other != &state && (other.click || other.shown_down != other.down)) return false;
        // ImGui has one cursor a frame: a second click would carry the first off to its place,
        // where what the first opens is not yet. A click on no window opens nothing.
        return !state.click || Repeats(state, press, io) || !IsOverWindow(state.click->x, state.click->y);
    }

    bool imgui_click_latch::Take(const button_event& event, const ImGuiIO& io)
    {
        if (event.button < 0 || event.button >= button_count) return true; // ImGui has no place for it
        button_state& state = m_buttons[static_cast<std::size_t>(event.button)];
        if (event.press && !FitsFrame(state, event, io)) return false;
        if (!event.press) state.release = event;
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
            const bool released = state.shown_down && !down;
            state.shown_down = down;
            io.MouseDown[button] = down;
            if (released && state.release) io.MousePos = ImVec2(state.release->x, state.release->y);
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
