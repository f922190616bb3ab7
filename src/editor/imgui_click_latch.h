#pragma once
#include "ecs/types.h"

#include <array>
#include <optional>

struct ImGuiIO;

namespace corvane::editor
{
    // Dear ImGui 1.86 looks at the mouse buttons once a frame and times double-clicks by its
    // frame clock. At a few frames a second two clicks inside one frame look like one, two
    // clicks in successive frames look too far apart, and a click whose release and next press
    // fall between the same two frames merges with it into one long press. The latch is handed
    // the presses and releases in their order (by the input queue, which keeps them in line with
    // the keys), each with the time the display server gave it (or, lacking one, the time the
    // window reported it) and the cursor's place, and shows ImGui each frame the buttons so that:
    // - every press after an up frame is a click, counted (1, 2 for a double-click, ...) by the
    //   events' times and places with ImGui's own double-click time and distance; presses inside
    //   one frame that it takes make one click, counted as the last of them;
    // - a press that follows a release the previous frame could not show waits one frame, so
    //   ImGui sees the button go up between the two clicks;
    // - a click is seen where the button went down, and a release where it came up, wherever the
    //   cursor is by the frame;
    // - a frame shows one button going down or up at a time: a press waits while another button
    //   goes down or up in the frame, so that a right click's release opens its context menu
    //   where it was let go, before a left press aims at the menu;
    // - a click on one of ImGui's windows may open a menu, a list or a dialog under the next
    //   press: a later press in the frame that is no double-click of it waits for the next frame
    //   (and then, in the input queue, for what opened to be laid out). Presses on no window
    //   still make one click.
    class imgui_click_latch
    {
    public:
        static constexpr int button_count = 5; // the size of ImGui 1.86's io.MouseDown

        struct button_event
        {
            int button = 0;
            bool press = false;
            double seconds = 0.0; // on the program's clock
            std::optional<u32> server_milliseconds;
            float x = 0.0f;
            float y = 0.0f;
        };

        // Whether the frame being made shows `event`, after those it took before; an event it
        // does not show waits for the next frame, and so must every later one of its button.
        bool Take(const button_event& event, const ImGuiIO& io);
        // Shows ImGui the buttons of the frame about to begin, as the events taken made them;
        // the next events go to the frame after it.
        void ShowFrame(ImGuiIO& io);
        // Clicks made while the editor draws no frames are old by the time it does.
        void Forget();

    private:
        struct button_state
        {
            bool shown_down = false; // as the last frame showed it
            bool down = false;       // after the last event taken
            int clicks = 0;          // quick presses in a row so far
            std::optional<button_event> last_press;
            std::optional<button_event> click; // the press this frame shows as a click
            std::optional<button_event> release; // the release taken last, where the button came up
        };

        static double SecondsBetween(const button_event& earlier, const button_event& later);
        static bool Repeats(const button_state& state, const button_event& press, const ImGuiIO& io);
        void CountPress(button_state& state, const button_event& press, const ImGuiIO& io);
        // Whether the frame being made may show `press` besides what it took before.
        bool FitsFrame(const button_state& state, const button_event& press, const ImGuiIO& io) const;

        std::array<button_state, button_count> m_buttons;
    };
}
