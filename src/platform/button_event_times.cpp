#include "platform/button_event_times.h"

#include "platform/glfw_x11.h"

#include <GLFW/glfw3.h>

namespace corvane::platform
{
    namespace
    {
        template <typename Stamp>
        struct stamp_search
        {
            ::Window window;
            std::vector<Stamp> stamps;
        };

        // GLFW's numbering: X's buttons 4 to 7 are the wheel, 8 and up its buttons 3 and up.
        int GlfwButton(unsigned int x_button)
        {
            switch (x_button)
            {
            case Button1: return GLFW_MOUSE_BUTTON_LEFT;
            case Button2: return GLFW_MOUSE_BUTTON_MIDDLE;
            case Button3: return GLFW_MOUSE_BUTTON_RIGHT;
            default: return x_button >= 8 ? static_cast<int>(x_button) - 5 : -1;
            }
        }

        // Looks at every waiting event and takes none.
        int NoteButtonEvent(Display*, XEvent* event, XPointer search_pointer)
        {
            auto& search = *reinterpret_cast<stamp_search<button_stamp>*>(search_pointer);
            if ((event->type != ButtonPress && event->type != ButtonRelease) || event->xbutton.window != search.window) return 0;
            const int button = GlfwButton(event->xbutton.button);
            if (button < 0 || event->xbutton.time == CurrentTime) return 0;
            search.stamps.push_back({button, event->type == ButtonPress, static_cast<u32>(event->xbutton.time), event->xbutton.x, event->xbutton.y});
            return 0;
        }

        int NoteMotionEvent(Display*, XEvent* event, XPointer search_pointer)
        {
            auto& search = *reinterpret_cast<stamp_search<motion_stamp>*>(search_pointer);
            if (event->type != MotionNotify || event->xmotion.window != search.window || event->xmotion.time == CurrentTime) return 0;
            search.stamps.push_back({event->xmotion.x, event->xmotion.y, static_cast<u32>(event->xmotion.time)});
            return 0;
        }

        template <typename Stamp>
        std::vector<Stamp> WaitingStamps(GLFWwindow* window, int (*note)(Display*, XEvent*, XPointer))
        {
            if (!window) return {};
            Display* display = glfwGetX11Display();
            if (!display) return {};
            stamp_search<Stamp> search{glfwGetX11Window(window), {}};
            XEvent unused;
            // Also reads what has arrived on the connection into the queue, where the poll finds it.
            XCheckIfEvent(display, &unused, note, reinterpret_cast<XPointer>(&search));
            return std::move(search.stamps);
        }
    }

    std::vector<button_stamp> WaitingButtonStamps(GLFWwindow* window) { return WaitingStamps<button_stamp>(window, NoteButtonEvent); }

    std::vector<motion_stamp> WaitingMotionStamps(GLFWwindow* window) { return WaitingStamps<motion_stamp>(window, NoteMotionEvent); }
}
