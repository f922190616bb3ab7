#include "platform/cursor_position.h"

#include "ecs/coordinator.h"
#include "platform/window_system.h"

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

namespace corvane::input
{
    glm::vec2 CursorToNDC(f64 x, f64 y, i32 width, i32 height) noexcept
    {
        const f64 ndc_x = width > 0 ? x * 2.0 / width - 1.0 : 0.0;
        const f64 ndc_y = height > 0 ? 1.0 - y * 2.0 / height : 0.0;
        return {static_cast<f32>(ndc_x), static_cast<f32>(ndc_y)};
    }

    glm::vec2 GetMousePositionNDC(const coordinator::instance& world)
    {
        const window_system* windows = world.GetSystem<window_system>();
        if (!windows || !windows->window) return {0.0f, 0.0f};
        f64 x = 0.0, y = 0.0;
        glfwGetCursorPos(windows->window, &x, &y);
        // The cursor is in the window's own units; the configured size can differ from the
        // window's (a window the desktop shrank, full screen at another resolution), and
        // against it the menus would answer to a point away from the cursor.
        int width = 0, height = 0;
        glfwGetWindowSize(windows->window, &width, &height);
        return CursorToNDC(x, y, width, height);
    }
}
