/*
 * Gets each angle as atan2 of a 2D cross and dot product in one coordinate plane, so the
 * direction's length cancels out.
 */
#include "systems/direction_angles.h"

#include "renderer/debug_system.h"

#include <cmath>

namespace corvane::math
{
    Vector3f DirectionToEulerDegrees(const debug_system& frame, const Vector3f& v) noexcept
    {
        const Vector3f& a = frame.reference_forward;
        const Vector3f& b = frame.reference_right;
        const Vector3f& c = frame.reference_up;
        const f32 pi = frame.pi;
        // With a forward of (0, 0, 1), the direction (1, 0, 0) gives a yaw of atan2(1, 0), which
        // is 90.
        return {
            std::atan2(v.y * b.z - v.z * b.y, v.y * b.y + v.z * b.z) / pi * 180.0f,
            std::atan2(a.z * v.x - a.x * v.z, a.x * v.x + a.z * v.z) / pi * 180.0f,
            std::atan2(c.y * v.x - c.x * v.y, c.x * v.x + c.y * v.y) / pi * 180.0f,
        };
    }
}
