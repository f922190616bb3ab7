/*
 * Finds what a scene-view ray hits by testing placed, boxed entities one by one and keeping the
 * smallest entry distance. PickNearestEntity walks the archetypes, moves a box to its entity's
 * place in the world, then asks Contains first and RayBoxDistance second. Nothing is remembered
 * between calls.
 */
#include "editor/entity_picking.h"

#include "components/collision.h"
#include "components/hierarchy.h"
#include "components/spatial.h"
#include "ecs/coordinator.h"

#include <algorithm>
#include <limits>

namespace corvane::editor
{
    // Slab method: [t_min, t_max] is the stretch of the ray inside the slabs handled so far, and
    // each axis narrows it. Along x, an origin of 0 and a direction of 2 against a box from 4 to 6
    // give t1 = 3 and t2 = 2, so the ray enters at 2.
    std::optional<float> RayBoxDistance(const glm::vec3& origin, const glm::vec3& direction, const glm::vec3& minimum, const glm::vec3& maximum)
    {
        // Starting at 0 is what discards boxes behind the origin.
        float t_min = 0.0f;
        float t_max = std::numeric_limits<float>::max();
        for (int k = 0; k < 3; ++k)
        {
            // Dividing by 0 would give infinities, or NaN for an origin on a face, so a parallel
            // ray is settled by position alone.
            if (direction[k] == 0.0f)
            {
                if (origin[k] > maximum[k] || origin[k] < minimum[k]) return std::nullopt;
                continue;
            }
            const float t1 = (maximum[k] - origin[k]) / direction[k];
            const float t2 = (minimum[k] - origin[k]) / direction[k];
            // A negative direction component swaps the near and far faces.
            const float near_t = std::min(t1, t2);
            const float far_t = std::max(t1, t2);
            if (t_min > far_t || near_t > t_max) return std::nullopt;
            t_min = std::max(near_t, t_min);
            t_max = std::min(far_t, t_max);
            if (t_min > t_max) return std::nullopt;
        }
        return t_min;
    }

    bool Contains(const glm::vec3& minimum, const glm::vec3& maximum, const glm::vec3& point)
    {
        return point.x >= minimum.x && point.x <= maximum.x && point.y >= minimum.y && point.y <= maximum.y && point.z >= minimum.z &&
               point.z <= maximum.z;
    }

    std::optional<u32> PickNearestEntity(coordinator::instance& world, const glm::vec3& origin, const glm::vec3& direction)
    {
        std::optional<u32> nearest;
        float nearest_distance = std::numeric_limits<float>::max();
        for (const auto& archetype : world.archetype_manager.Archetypes())
        {
            const vm::instance& pool = archetype->Pool(0);
            if (pool.FindColumn(::prefab::typedef_v.guid) >= 0) continue;
            const transform* places = pool.Column<transform>();
            const boundingbox* boxes = pool.Column<boundingbox>();
            if (!places || !boxes) continue;
            for (u32 row = 0; row < pool.RowCount(); ++row)
            {
                const glm::vec3 at(places[row].Offset.x + places[row].Position.x, places[row].Offset.y + places[row].Position.y,
                                   places[row].Offset.z + places[row].Position.z);
                const glm::vec3 low(boxes[row].MinPoint.x, boxes[row].MinPoint.y, boxes[row].MinPoint.z);
                const glm::vec3 high(boxes[row].MaxPoint.x, boxes[row].MaxPoint.y, boxes[row].MaxPoint.z);
                // A box around the eye (the ground the camera stands on, a room it is in) would be
                // hit at once by every click: what the user points at lies beyond it.
                if (Contains(at + low, at + high, origin)) continue;
                const std::optional<float> hit = RayBoxDistance(origin, direction, at + low, at + high);
                // Strictly less, so of two boxes entered at the same distance the one met first in
                // the walk wins.
                if (hit && *hit < nearest_distance)
                {
                    nearest_distance = *hit;
                    nearest = pool.EntityAt(row).GlobalIndex;
                }
            }
        }
        return nearest;
    }
}
