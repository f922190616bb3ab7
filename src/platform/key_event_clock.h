#pragma once
#include "platform/button_event_times.h"

#include <optional>
#include <span>
#include <vector>

namespace corvane::platform
{
    // Gives each key event of a poll the time it happened on the window's clock (seconds, as
    // glfwGetTime gives them). The key callbacks tell no times, and the poll hands over at once
    // everything that happened since the last one, a whole frame at a few frames a second. So
    // the key events waiting for the poll are read first with the display server's times, and
    // the callbacks find theirs in order.
    class key_event_clock
    {
    public:
        // Before a poll at `poll_time`: the key events waiting for it, and the server's clock
        // read at that moment. Times left from the last poll are dropped.
        void Expect(std::span<const key_stamp> waiting, u32 server_now, f64 poll_time);
        // A poll with no timed key events waiting.
        void Expect();

        // The time of the key event a callback reports, by its scancode (a repeat is a press);
        // none for an event that waited with no time, or arrived after the waiting ones were read.
        std::optional<f64> TimeOf(int scancode, bool press);

    private:
        struct expected_event
        {
            int scancode;
            bool press;
            f64 at;
        };

        std::vector<expected_event> m_waiting;
    };
}
