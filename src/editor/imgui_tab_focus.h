#pragma once
#include <imgui.h>

namespace corvane::editor
{
    // Dear ImGui 1.86 sends a Tab pressed while no field is active to the first field of the
    // focused window, whatever the user clicked last: a click on a drag (which leaves nothing
    // active once the button is up), a number typed (which the drag does not take) and Tab put
    // the next number in a field far out of sight at the top of the window. A Tab with no field
    // active goes on from the item the user last clicked or tabbed into when that item still
    // has the window's focus, and does nothing when there is none; a Tab out of an active field
    // is ImGui's own.
    class imgui_tab_focus
    {
    public:
        // Right after ImGui::NewFrame, which makes the frame's tabbing request, and before any
        // item is drawn, which would answer it.
        void AfterNewFrame();
        // Between the frame a Tab was pressed in and the next, whose start makes the field it
        // reached active: that field takes no characters and no keys in its first frame, so the
        // characters typed after the Tab, and what follows them, wait for it.
        static bool TabPending();

    private:
        ImGuiID m_reached = 0; // the last item a click or a Tab made active
    };
}
