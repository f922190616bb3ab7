#pragma once
#include "platform/button_event_times.h"
#include "platform/input_devices.h"

#include <glm/vec2.hpp>

#include <optional>
#include <span>

namespace corvane::platform
{
    // Collects the cursor positions a window reports between two frames, and how long the
    // motion behind them took, for the frame that takes them.
    class cursor_report_counter
    {
    public:
        // A position the window reported; the same place again is no report.
        void Report(glm::dvec2 position) noexcept;

        // The motions about to be reported, with the display server's times. One at `warp_point`
        // is the window system bringing a hidden cursor back there, which reports nothing.
        void NoteWaitingMotions(std::span<const motion_stamp> motions, std::optional<glm::ivec2> warp_point) noexcept;

        // What came since the last take; the count starts over.
        input::device::cursor_reports Take() noexcept;

    private:
        u32 m_count = 0;
        std::optional<glm::dvec2> m_last_position;
        std::optional<u32> m_first_motion;
        std::optional<u32> m_last_motion;
    };
}
