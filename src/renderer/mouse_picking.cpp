/*
 * Turns a cursor position into a world-space view direction by mapping it to normalised device
 * coordinates and undoing the projection and view; one entry point takes cursor and camera as
 * arguments, the other reads them from the window and the shared camera and delegates.
 */
#include "renderer/mouse_picking.h"

#include "ecs/coordinator.h"
#include "platform/window_system.h"
#include "renderer/free_camera.h"

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>
#include <glm/mat4x4.hpp>
#include <glm/matrix.hpp>

namespace corvane::input
{
    Vector3f CursorRay(glm::dvec2 cursor, glm::vec2 minimum, glm::vec2 maximum, const free_camera& camera)
    {
        if (cursor.x < minimum.x || cursor.x > maximum.x || cursor.y < minimum.y || cursor.y > maximum.y) return {};
        const f64 width = static_cast<f64>(maximum.x) - minimum.x;
        const f64 height = static_cast<f64>(maximum.y) - minimum.y;
        // Guards the divisions below: an empty rectangle passes the test above when the cursor
        // sits exactly on it.
        if (!(width > 0.0) || !(height > 0.0)) return {};

        const auto ndc_x = static_cast<f32>(2.0 * (cursor.x - minimum.x) / width - 1.0);
        // Window y grows downwards, so it is flipped: in a viewport from y 100 to 500, a cursor at
        // 200 gives 0.5.
        const auto ndc_y = static_cast<f32>(1.0 - 2.0 * (cursor.y - minimum.y) / height);
        // Back through the projection to a direction in view space, then into the world.
        const glm::vec4 in_view = glm::inverse(camera.projection) * glm::vec4(ndc_x, ndc_y, -1.0f, 1.0f);
        // A w of 0 keeps the eye's position out of the result, leaving only the rotation.
        const glm::vec4 in_world = glm::inverse(camera.view) * glm::vec4(in_view.x, in_view.y, -1.0f, 0.0f);
        return {in_world.x, in_world.y, in_world.z};
    }

    Vector3f GetMouseWorldPosition(const coordinator::instance& world, glm::vec2 minimum, glm::vec2 maximum)
    {
        const window_system* windows = world.GetSystem<window_system>();
        if (!windows || !windows->window) return {};
        glm::dvec2 cursor{0.0, 0.0};
        // GLFW measures from the top left of the window's content area, so the rectangle must too.
        glfwGetCursorPos(windows->window, &cursor.x, &cursor.y);
        return CursorRay(cursor, minimum, maximum, free_camera::GetInstance());
    }
}
