#pragma once
#include "game/recording.h"
#include "platform/x11_input.h"

#include <algorithm>
#include <cstddef>
#include <vector>

namespace game_test::replay
{
    // Walks a recording frame by frame and sends each frame's events to a window through the
    // X server, as a keyboard and mouse would.
    class replayer
    {
    public:
        replayer(const recording& play, Display* display, ::Window window) : m_play(play), m_display(display), m_window(window) {}

        // Sends every event recorded for `frame`; frames must be asked for in rising order.
        void SendFrame(int frame)
        {
            while (m_next < m_play.events.size() && m_play.events[m_next].frame <= frame)
                Send(m_play.events[m_next++]);
        }

        bool Done() const { return m_next >= m_play.events.size(); }

        // Lets go of every key and button still down, so a play cut short leaves nothing held
        // for whatever runs next.
        void ReleaseHeld()
        {
            for (unsigned long key : m_held_keys) platform_test::x11::Key(m_display, m_window, key, false);
            for (unsigned int button : m_held_buttons) platform_test::x11::Button(m_display, m_window, button, false);
            m_held_keys.clear();
            m_held_buttons.clear();
        }

    private:
        void Send(const event& what)
        {
            namespace x11 = platform_test::x11;
            switch (what.kind)
            {
            case event_kind::key_press:
            case event_kind::key_release:
                x11::Key(m_display, m_window, what.key, what.kind == event_kind::key_press);
                Track(m_held_keys, what.key, what.kind == event_kind::key_press);
                break;
            case event_kind::button_press:
            case event_kind::button_release:
                x11::Button(m_display, m_window, what.button, what.kind == event_kind::button_press);
                Track(m_held_buttons, what.button, what.kind == event_kind::button_press);
                break;
            case event_kind::move:
                // From wherever the pointer is: a window that hides the cursor keeps moving it back.
                XWarpPointer(m_display, 0, 0, 0, 0, 0, 0, what.dx, what.dy);
                XSync(m_display, False);
                break;
            }
        }

        template <typename T>
        static void Track(std::vector<T>& held, T which, bool down)
        {
            const auto found = std::find(held.begin(), held.end(), which);
            if (down && found == held.end()) held.push_back(which);
            if (!down && found != held.end()) held.erase(found);
        }

        const recording& m_play;
        Display* m_display;
        ::Window m_window;
        std::size_t m_next = 0;
        std::vector<unsigned long> m_held_keys;
        std::vector<unsigned int> m_held_buttons;
    };
}
