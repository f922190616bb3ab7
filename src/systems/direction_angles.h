#pragma once
#include "components/vector.h"

struct debug_system;

namespace corvane::math
{
    // Angles in degrees about the frame's right (x), up (y) and forward (z) axes that turn
    // the frame's forward toward `direction`; y is the yaw. A zero direction gives zeros.
    Vector3f DirectionToEulerDegrees(const debug_system& frame, const Vector3f& direction) noexcept;
}
