#pragma once

namespace corvane::editor
{
    // What the pointer can reach in the frame about to begin, as the last frame left ImGui's
    // windows. Dear ImGui 1.86 keeps a window hidden in the frame it appears in (a menu, a popup,
    // a combo box's list, a modal dialog) while it measures what the window holds, and finds the
    // window under the pointer before the next frame lays it out: a press in that next frame
    // lands on whatever lies behind it, and closes it.

    // Whether a window is on its way to the screen that the pointer cannot reach in the next
    // frame: one the last frame began hidden to measure it, or a popup the last frame opened
    // and has not begun yet. Tooltips take no clicks and are not counted.
    bool WindowStillHidden();

    // Whether a press at (x, y) lands on one of ImGui's windows as the last frame left them.
    bool IsOverWindow(float x, float y);
}
