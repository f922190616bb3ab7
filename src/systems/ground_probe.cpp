/*
 * Casts four downward segments through the world's collision tree in one query and answers whether
 * the filter kept a hit.
 */
#include "systems/ground_probe.h"

#include "components/collision.h"
#include "components/spatial.h"
#include "ecs/coordinator.h"

#include <array>
#include <cmath>
#include <span>

namespace corvane::systems
{
    bool StandsOnGround(coordinator::instance& world, u32 global_index, const transform& place, const boundingbox& box)
    {
        const Vector3f& p = place.Position;
        const Vector3f& m = box.MinPoint;
        // MinPoint.y is expected to be negative: at height 5 with a MinPoint.y of -1 the probes
        // end at 5 - 1.8 = 3.2.
        const f32 bottom = p.y + ground_probe_reach * m.y;
        // The corners mirror MinPoint and MaxPoint is not read, so the box has to be centred on
        // the body in x and z.
        const std::array<aabb_tree::segment, 4> corners{{
            {{p.x + m.x, p.y, p.z + m.z}, {p.x + m.x, bottom, p.z + m.z}},
            {{p.x + m.x, p.y, p.z - m.z}, {p.x + m.x, bottom, p.z - m.z}},
            {{p.x - m.x, p.y, p.z + m.z}, {p.x - m.x, bottom, p.z + m.z}},
            {{p.x - m.x, p.y, p.z - m.z}, {p.x - m.x, bottom, p.z - m.z}},
        }};
        const u32 self[] = {global_index};
        // A hit is a parameter along its segment, so the segment's own end is 1.
        aabb_tree::ray_filter filter{.candidate = {}, .best = {}, .excluded = std::span<const u32>(self), .allow_bounding_volume = false, .reach = 1.0f};
        world.tree.RaycastFromEntity(corners, global_index, place, ground_probe_margin * std::fabs(m.y), filter);
        return filter.best.entity != aabb_tree::null_node;
    }
}
