#pragma once
#include "components/vector.h"
#include "ecs/fwd.h"

#include <glm/vec2.hpp>

struct free_camera;

namespace corvane::input
{
    // The world-space direction (not normalised) from the camera through a cursor at `cursor`
    // inside the viewport rectangle [minimum, maximum] (window pixels, edges included).
    // (0, 0, 0) when the cursor lies outside the rectangle or the rectangle has no area.
    Vector3f CursorRay(glm::dvec2 cursor, glm::vec2 minimum, glm::vec2 maximum, const free_camera& camera);

    // The same for the window system's cursor through the shared free camera; the editor
    // picks entities in its viewports with it. (0, 0, 0) while there is no window.
    Vector3f GetMouseWorldPosition(const coordinator::instance& world, glm::vec2 minimum, glm::vec2 maximum);
}
