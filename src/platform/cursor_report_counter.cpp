/*
 * Counts cursor moves and separately keeps the first and last motion times; a take joins the two
 * into one report.
 */
#include "platform/cursor_report_counter.h"

namespace corvane::platform
{
    void cursor_report_counter::Report(glm::dvec2 position) noexcept
    {
        if (m_last_position == position) return;
        m_last_position = position;
        ++m_count;
    }

    void cursor_report_counter::NoteWaitingMotions(std::span<const motion_stamp> motions, std::optional<glm::ivec2> warp_point) noexcept
    {
        for (const motion_stamp& motion : motions)
        {
            // Skipped before the times are touched, so a warp can't stretch the span.
            if (warp_point && motion.x == warp_point->x && motion.y == warp_point->y) continue;
            if (!m_first_motion) m_first_motion = motion.milliseconds;
            m_last_motion = motion.milliseconds;
        }
    }

    input::device::cursor_reports cursor_report_counter::Take() noexcept
    {
        // A first stamp of 4294967290 and a last of 10 give 16 ms, so 0.016 s; a single motion
        // gives 0.
        input::device::cursor_reports taken{m_count, std::nullopt};
        // The server's clock wraps after 2^32 milliseconds; the difference of two readings
        // within that is right in unsigned arithmetic.
        if (m_first_motion && m_last_motion) taken.span = static_cast<f32>(static_cast<u32>(*m_last_motion - *m_first_motion)) / 1000.0f;
        // The last position is kept, so a repeat of it after the take still isn't counted.
        m_count = 0;
        m_first_motion.reset();
        m_last_motion.reset();
        return taken;
    }
}
