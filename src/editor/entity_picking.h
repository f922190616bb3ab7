#pragma once
#include "ecs/fwd.h"
#include "ecs/types.h"

#include <glm/vec3.hpp>

#include <optional>

// Finding the entity under the mouse in the editor's scene view.
namespace corvane::editor
{
    // The distance along the ray (direction of any length, in its units) at which it enters the
    // box [minimum, maximum], 0 when it starts inside; none when it misses or the box lies
    // behind it. A direction component of exactly 0 hits only from within that slab.
    std::optional<float> RayBoxDistance(const glm::vec3& origin, const glm::vec3& direction, const glm::vec3& minimum, const glm::vec3& maximum);

    // Whether the point lies in the box or on its surface.
    bool Contains(const glm::vec3& minimum, const glm::vec3& maximum, const glm::vec3& point);

    // The global index of the entity whose box the ray meets first, or none. Boxes sit at the
    // transform's Offset + Position, neither rotated nor scaled; prefab templates, entities
    // without a transform or a box, and boxes holding the ray's origin are never picked.
    std::optional<u32> PickNearestEntity(coordinator::instance& world, const glm::vec3& origin, const glm::vec3& direction);
}
