#include "platform/button_event_times.h"

#include "platform/glfw_x11.h"

#include <X11/Xatom.h>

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

        int NoteKeyEvent(Display*, XEvent* event, XPointer search_pointer)
        {
            auto& search = *reinterpret_cast<stamp_search<key_stamp>*>(search_pointer);
            if ((event->type != KeyPress && event->type != KeyRelease) || event->xkey.window != search.window || event->xkey.time == CurrentTime) return 0;
            search.stamps.push_back({static_cast<int>(event->xkey.keycode), event->type == KeyPress, static_cast<u32>(event->xkey.time)});
            return 0;
        }

        struct time_probe
        {
            ::Window window;
            Atom property;
        };

        Bool IsTimeProbe(Display*, XEvent* event, XPointer probe_pointer)
        {
            const auto& probe = *reinterpret_cast<const time_probe*>(probe_pointer);
            return event->type == PropertyNotify && event->xproperty.window == probe.window && event->xproperty.atom == probe.property;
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

    std::vector<key_stamp> WaitingKeyStamps(GLFWwindow* window) { return WaitingStamps<key_stamp>(window, NoteKeyEvent); }

    // The time is the one the server gives a change of a property of the window: appending
    // nothing to a property of the engine's own changes nothing else, and the window's owner is
    // told of it with the time.
    std::optional<u32> ServerTime(GLFWwindow* window)
    {
        if (!window) return std::nullopt;
        Display* display = glfwGetX11Display();
        if (!display) return std::nullopt;
        const ::Window x_window = glfwGetX11Window(window);
        // Without the window listening for property changes the wait below would never end.
        XWindowAttributes attributes;
        if (!XGetWindowAttributes(display, x_window, &attributes) || !(attributes.your_event_mask & PropertyChangeMask)) return std::nullopt;
        time_probe probe{x_window, XInternAtom(display, "_CORVANE_TIME_PROBE", False)};
        XChangeProperty(display, x_window, probe.property, XA_STRING, 8, PropModeAppend, nullptr, 0);
        XEvent event;
        XIfEvent(display, &event, IsTimeProbe, reinterpret_cast<XPointer>(&probe));
        return static_cast<u32>(event.xproperty.time);
    }
}
