/*
 * Asks the X server who has the keyboard focus and sorts the answer into three cases, or moves the
 * focus and waits for it.
 */
#include "platform/input_focus.h"

#include "platform/glfw_x11.h"

#include <GLFW/glfw3.h>

namespace corvane::platform
{
    focus_holder InputFocusHolder(GLFWwindow* window)
    {
        Display* display = glfwGetX11Display();
        // With no window or no X display to ask, the focus counts as being elsewhere.
        if (!window || !display) return focus_holder::other_window;
        ::Window focus = 0;
        int revert_to = 0;
        XGetInputFocus(display, &focus, &revert_to);
        if (focus == glfwGetX11Window(window)) return focus_holder::window;
        if (focus == PointerRoot || focus == None) return focus_holder::nobody;
        // Each screen has its own root window, so all are compared.
        for (int screen = 0; screen < ScreenCount(display); ++screen)
            if (focus == RootWindow(display, screen)) return focus_holder::nobody;
        return focus_holder::other_window;
    }

    void TakeInputFocus(GLFWwindow* window)
    {
        glfwFocusWindow(window);
        if (Display* display = glfwGetX11Display()) XSync(display, False);
    }
}
