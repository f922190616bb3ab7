#pragma once
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
// Xlib's None and Bool collide with the test framework's names; 0 says the same here.
#undef None
#undef Bool

#include <sys/types.h>

#include <optional>
#include <string>

// Synthetic input for a window under a bare X server: what the keyboard, the mouse and the
// window manager's close button would deliver.
namespace platform_test::x11
{
    // A key event the server made would carry its time: `time` says so.
    inline void Key(Display* display, Window window, KeySym key, bool press, Time time = CurrentTime)
    {
        XEvent event{};
        event.xkey.type = press ? KeyPress : KeyRelease;
        event.xkey.display = display;
        event.xkey.window = window;
        event.xkey.root = DefaultRootWindow(display);
        event.xkey.time = time;
        event.xkey.same_screen = True;
        event.xkey.keycode = XKeysymToKeycode(display, key);
        XSendEvent(display, window, True, press ? KeyPressMask : KeyReleaseMask, &event);
        XSync(display, False);
    }

    // X numbers buttons from 1: 1 left, 2 middle, 3 right. A button event the server made would
    // carry its time and where the pointer was then (window pixels): `time` and `x`, `y` say so.
    inline void Button(Display* display, Window window, unsigned int button, bool press, Time time = CurrentTime, int x = 0, int y = 0)
    {
        XEvent event{};
        event.xbutton.type = press ? ButtonPress : ButtonRelease;
        event.xbutton.display = display;
        event.xbutton.window = window;
        event.xbutton.root = DefaultRootWindow(display);
        event.xbutton.time = time;
        event.xbutton.x = x;
        event.xbutton.y = y;
        event.xbutton.same_screen = True;
        event.xbutton.button = button;
        XSendEvent(display, window, True, press ? ButtonPressMask : ButtonReleaseMask, &event);
        XSync(display, False);
    }

    // The close button: a window manager asks the window's owner to delete it.
    inline void Close(Display* display, Window window)
    {
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.display = display;
        event.xclient.window = window;
        event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
        event.xclient.format = 32;
        event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
        event.xclient.data.l[1] = CurrentTime;
        XSendEvent(display, window, False, NoEventMask, &event);
        XSync(display, False);
    }

    inline std::string Title(Display* display, Window window)
    {
        char* name = nullptr;
        if (!XFetchName(display, window, &name) || !name) return {};
        std::string title = name;
        XFree(name);
        return title;
    }

    // A top-level window whose owner says it is process `pid`.
    inline std::optional<Window> FindWindowOfUnguarded(Display* display, pid_t pid)
    {
        const Atom pid_atom = XInternAtom(display, "_NET_WM_PID", True);
        if (pid_atom == 0) return std::nullopt;
        Window root = 0, parent = 0;
        Window* children = nullptr;
        unsigned int count = 0;
        if (!XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count)) return std::nullopt;
        std::optional<Window> found;
        for (unsigned int i = 0; i < count && !found; ++i)
        {
            Atom type = 0;
            int format = 0;
            unsigned long items = 0, after = 0;
            unsigned char* data = nullptr;
            if (XGetWindowProperty(display, children[i], pid_atom, 0, 1, False, XA_CARDINAL, &type, &format, &items, &after, &data) == Success && data)
            {
                if (items == 1 && static_cast<pid_t>(*reinterpret_cast<unsigned long*>(data)) == pid) found = children[i];
                XFree(data);
            }
        }
        if (children) XFree(children);
        return found;
    }

    // Another program on the display, on a connection of its own, with a small plain window in
    // the display's corner, away from the windows under test and the pointer over them.
    class other_program
    {
    public:
        other_program() : display(XOpenDisplay(nullptr))
        {
            if (!display) return;
            constexpr int side = 16;
            window = XCreateSimpleWindow(display, DefaultRootWindow(display), DisplayWidth(display, DefaultScreen(display)) - side,
                                         DisplayHeight(display, DefaultScreen(display)) - side, side, side, 0, 0, 0);
            XSelectInput(display, window, StructureNotifyMask);
            XMapWindow(display, window);
            // Only a window on the screen can take the focus.
            XEvent event{};
            do XWindowEvent(display, window, StructureNotifyMask, &event);
            while (event.type != MapNotify);
        }
        ~other_program()
        {
            if (!display) return;
            XDestroyWindow(display, window);
            XCloseDisplay(display);
        }
        other_program(const other_program&) = delete;
        other_program& operator=(const other_program&) = delete;

        bool Open() const { return display != nullptr; }

        // As a program the user clicks into does; once it is gone the focus goes back to the
        // pointer's root.
        void TakeFocus()
        {
            XSetInputFocus(display, window, RevertToPointerRoot, CurrentTime);
            XSync(display, False);
        }

        Window Focus() const
        {
            Window focus = 0;
            int revert_to = 0;
            XGetInputFocus(display, &focus, &revert_to);
            return focus;
        }

        // A grab of its own is refused while another program holds the pointer.
        bool PointerHeldElsewhere()
        {
            const int result = XGrabPointer(display, window, False, 0, GrabModeAsync, GrabModeAsync, 0, 0, CurrentTime);
            if (result == GrabSuccess) XUngrabPointer(display, CurrentTime);
            XSync(display, False);
            return result == AlreadyGrabbed;
        }

        Display* display;
        Window window = 0;
    };

    // Other test programs share the display: a window may go between listing it and reading it.
    inline int IgnoreXErrors(Display*, XErrorEvent*) { return 0; }

    inline std::optional<Window> FindWindowOf(Display* display, pid_t pid)
    {
        XSync(display, False);
        const auto previous_handler = XSetErrorHandler(IgnoreXErrors);
        const auto found = FindWindowOfUnguarded(display, pid);
        XSync(display, False); // errors of the search are delivered to the quiet handler
        XSetErrorHandler(previous_handler);
        return found;
    }
}
