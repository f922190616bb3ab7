#pragma once
#include "ecs/types.h"

#include <algorithm>
#include <array>
#include <limits>
#include <optional>

namespace corvane::input::device
{
    // The part of one frame a key was down, as shares of the frame: `held` in all, from `from`
    // on. Several taps in one frame add up, counted from the first.
    struct down_share
    {
        f32 from = 0.0f;
        f32 held = 0.0f;
        // Down all through the frame, no event in it: the walk of such a frame is exactly the
        // frame time, as it always was.
        bool whole = false;
    };

    // When each of N keys was down between two polls of the window, from the times of its
    // events on the window's clock (seconds). The state callbacks write (`button_states`) tells
    // only what an update sees at its moment, so a key pressed and let go within one frame, or
    // pressed late in one, would look the same as one pressed for all of it.
    //
    // `EndFrame` closes the frame at the poll that delivered its events; the next input update
    // takes the shares (`Take`), so they reach the actions with the transitions of the same
    // events.
    template <i32 N>
    class key_down_times
    {
    public:
        // A key event at `at`. Earlier than the frame's start (delivered late), it counts from
        // the start; a press of a key already down (a repeat) changes nothing. An event of no
        // known time is a press at the frame's end or a release at its start: the key walks
        // only the frames it was seen held, no more than it surely was (events another program
        // sends carry no times).
        void Note(i32 key, bool down, std::optional<f64> at) noexcept
        {
            if (key < 0 || key >= N) return;
            key_state& state = m_keys[key];
            if (down == state.down) return;
            const f64 when = at ? std::max(*at, m_start) : down ? std::numeric_limits<f64>::infinity() : m_start;
            state.touched = true;
            if (down)
            {
                state.since = when;
                if (!state.pressed) state.first = when;
                state.pressed = true;
            }
            else
            {
                state.held += std::max(0.0, when - state.since);
            }
            state.down = down;
        }

        // Closes the frame at `at`; the next frame starts there.
        void EndFrame(f64 at) noexcept
        {
            const f64 length = at - m_start;
            for (i32 k = 0; k < N; ++k)
            {
                key_state& state = m_keys[k];
                down_share& share = m_shares[k];
                share = {};
                if (state.down && !state.touched)
                {
                    share = {0.0f, 1.0f, true};
                }
                else if (state.touched)
                {
                    f64 held = state.held;
                    if (state.down) held += std::max(0.0, at - state.since);
                    // A frame of no length (two polls at one moment) had the key down for all of it.
                    const f64 from = length > 0.0 ? std::clamp((state.first - m_start) / length, 0.0, 1.0) : 0.0;
                    const f64 part = length > 0.0 ? std::clamp(held / length, 0.0, 1.0 - from) : 1.0;
                    share = {static_cast<f32>(from), static_cast<f32>(part), false};
                }
                state.held = 0.0;
                state.since = at;
                state.touched = false;
                state.pressed = state.down;
                state.first = at;
            }
            m_start = at;
            m_ready = true;
        }

        // The shares of the last frame closed, once: false when no frame was closed since the
        // last take (no window polls for events).
        bool Take(std::array<down_share, N>& shares) noexcept
        {
            if (!m_ready) return false;
            shares = m_shares;
            m_ready = false;
            return true;
        }

    private:
        struct key_state
        {
            bool down = false;
            // An event in this frame.
            bool touched = false;
            // Pressed in this frame or down at its start.
            bool pressed = false;
            f64 since = 0.0; // when it last went down, or the frame's start
            f64 first = 0.0; // when it first went down in this frame
            f64 held = 0.0;  // the downs of this frame that ended
        };

        std::array<key_state, N> m_keys{};
        std::array<down_share, N> m_shares{};
        f64 m_start = 0.0;
        bool m_ready = false;
    };
}
