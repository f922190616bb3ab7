#pragma once
#include "ecs/fwd.h"
#include "ecs/types.h"

#include <glm/vec2.hpp>

namespace corvane::input
{
    // A cursor position in window pixels as normalised device coordinates of a window of the
    // given size: -1 to 1 from left to right and from bottom to top. An axis whose size is
    // below 1 reads 0, so a minimised window gives no infinities.
    glm::vec2 CursorToNDC(f64 x, f64 y, i32 width, i32 height) noexcept;

    // The cursor over the window system's window, against the window's real size;
    // (0, 0) while there is no window.
    glm::vec2 GetMousePositionNDC(const coordinator::instance& world);
}
