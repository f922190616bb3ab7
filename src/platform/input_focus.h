#pragma once

struct GLFWwindow;

namespace corvane::platform
{
    // Where the display's keyboard focus rests, as one window sees it. Without a window manager
    // it often rests on nobody: on the pointer's root (or a root window), where the keys go to
    // whatever window is under the pointer, or on no window at all.
    enum class focus_holder
    {
        window,
        nobody,
        other_window,
    };

    focus_holder InputFocusHolder(GLFWwindow* window);

    // Gives `window` the focus and waits for the display to have moved it, so the focus changes
    // the move reports already wait in the window's queue: the next poll brings them all.
    void TakeInputFocus(GLFWwindow* window);
}
