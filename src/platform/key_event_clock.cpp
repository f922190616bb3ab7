#include "platform/key_event_clock.h"

#include <algorithm>

namespace corvane::platform
{
    void key_event_clock::Expect(std::span<const key_stamp> waiting, u32 server_now, f64 poll_time)
    {
        Expect();
        for (const key_stamp& stamp : waiting)
        {
            // The server's clock wraps after 2^32 milliseconds; the difference of two readings
            // does not. A stamp later than the clock read after it is the poll's own moment.
            const i32 age = static_cast<i32>(server_now - stamp.milliseconds);
            m_waiting.push_back({stamp.scancode, stamp.press, poll_time - std::max(age, 0) / 1000.0});
        }
    }

    void key_event_clock::Expect() { m_waiting.clear(); }

    std::optional<f64> key_event_clock::TimeOf(int scancode, bool press)
    {
        // Events of the key before the one reported are events the window dropped, as it drops
        // the release of a key's auto-repeat.
        auto same_key = [scancode](const expected_event& event) { return event.scancode == scancode; };
        auto found = std::find_if(m_waiting.begin(), m_waiting.end(), same_key);
        while (found != m_waiting.end() && found->press != press)
        {
            found = m_waiting.erase(found);
            found = std::find_if(found, m_waiting.end(), same_key);
        }
        if (found == m_waiting.end()) return std::nullopt;
        const f64 at = found->at;
        m_waiting.erase(found);
        return at;
    }
}
