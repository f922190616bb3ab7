/*
 * Decides whether a camera place shows a unit and searches for the nearest place that does.
 * NearestShowing lists directions on a grid, sorts them by cost and, for each, measures the free
 * distance with RoomOut, builds a camera copy with Posed and tests it with Shows. Shows joins one
 * projection test with three tests against the world's box tree; these leave out the unit's own
 * entity, which would otherwise block its own view. The world and the camera passed in are not
 * changed.
 */
#include "systems/camera_framing.h"

#include "components/collision.h"
#include "components/rendering.h"
#include "components/spatial.h"
#include "ecs/coordinator.h"
#include "systems/camera_system.h"

#include <algorithm>
#include <cmath>
#include <span>
#include <vector>

namespace corvane::framing
{
    namespace
    {
        Vector3f Vec(const glm::vec3& v) noexcept { return {v.x, v.y, v.z}; }
        glm::vec3 Glm(const Vector3f& v) noexcept { return {v.x, v.y, v.z}; }

        // The way from the target to the eye at that orbit place (unit length).
        glm::vec3 Outward(f32 theta, f32 azimuth) noexcept
        {
            // Theta is measured from straight up: 0 gives (0, 1, 0), while theta 90 with azimuth 0
            // gives (0, 0, 1).
            const f32 th = theta * camera_system::degrees_to_radians;
            const f32 az = azimuth * camera_system::degrees_to_radians;
            return {std::sin(az) * std::sin(th), std::cos(th), std::cos(az) * std::sin(th)};
        }

        // Turning between two azimuths the short way round, in degrees (0 to 180).
        f32 TurnBetween(f32 a, f32 b) noexcept
        {
            // Azimuths 350 and 10 differ by 340, which is folded to 20.
            const f32 turn = std::fmod(std::fabs(a - b), 360.0f);
            return turn > 180.0f ? 360.0f - turn : turn;
        }

    }

    bool Same(const orbit& a, const orbit& b) noexcept
    {
        return std::fabs(a.theta - b.theta) <= same_angle && TurnBetween(a.azimuth, b.azimuth) <= same_angle && std::fabs(a.radius - b.radius) <= same_radius;
    }

    namespace
    {
        bool Solid(const coordinator::instance& world, u32 index) noexcept
        {
            const entity::info& record = world.archetype_manager.Entities()[index];
            // EyeClear relies on this check before it uses the record's archetype itself.
            if (!record.archetype) return false;
            const vm::instance& pool = record.archetype->Pool(record.PoolDetails.PoolKey);
            return pool.FindColumn(pure_collider_tag::typedef_v.guid) < 0 && pool.FindColumn(bounding_volume::typedef_v.guid) < 0;
        }

        // How far the scenery lets the eye go out from the target along `outward`: short of
        // the first solid box by the clearance, at most "Max Radius".
        f32 RoomOut(const coordinator::instance& world, const camera& view, const subject& unit, const glm::vec3& outward, f32 wall_clearance)
        {
            const u32 excluded[] = {unit.entity};
            aabb_tree::ray_filter filter{.candidate = {}, .best = {}, .excluded = std::span<const u32>(excluded), .allow_bounding_volume = false, .reach = 1.0f};
            // The ray runs past "Max Radius" by the clearance, so a wall just behind the farthest
            // place still counts. With a radius of 10 and a clearance of 0.5 the ray is 10.5 long,
            // and a hit at 0.4 of it leaves 4.2 - 0.5 = 3.7.
            const f32 reach = view.MaxRadius + wall_clearance;
            world.tree.RayQuery({Vec(unit.target), Vec(unit.target + outward * reach)}, filter);
            if (filter.best.entity == aabb_tree::null_node) return view.MaxRadius;
            return std::min(view.MaxRadius, filter.best.distance * reach - wall_clearance);
        }
    }

    camera Posed(const camera& view, const orbit& place, const subject& unit)
    {
        camera posed = view;
        posed.Theta = place.theta;
        posed.Azimuth = place.azimuth;
        posed.Radius = place.radius;
        // Must follow the three assignments, since the view is built from them; InPicture and
        // Shows then read the copy's View and Eye.
        camera_system::OrbitView(posed, Vec(unit.target));
        return posed;
    }

    bool InPicture(const camera& posed, const subject& unit, const margins& keep)
    {
        const glm::mat4 clip = posed.Projection * posed.View;
        // The bits of corner choose low or high on each axis: 5 is binary 101, so high x, low y,
        // high z. With all eight corners in front of the eye and inside the limits, the whole box
        // is inside too.
        for (int corner = 0; corner < 8; ++corner)
        {
            const glm::vec3 p(corner & 1 ? unit.high.x : unit.low.x, corner & 2 ? unit.high.y : unit.low.y, corner & 4 ? unit.high.z : unit.low.z);
            const glm::vec4 c = clip * glm::vec4(p, 1.0f);
            // Must come before the division: a point behind the eye has a negative w and would be
            // mirrored into the picture.
            if (!(c.w > 0.0f)) return false;
            const f32 x = c.x / c.w, y = c.y / c.w;
            // With a margin of 0.04, x may run from -0.96 to 0.96 and y from about -0.451 to 0.96.
            if (std::fabs(x) > 1.0f - keep.picture || y > 1.0f - keep.picture || y < dialogue_top + keep.picture) return false;
        }
        return true;
    }

    bool SightClear(const coordinator::instance& world, const subject& unit, const glm::vec3& eye, const margins& keep)
    {
        const glm::vec3 from = unit.Middle();
        const glm::vec3 way = eye - from;
        const f32 length = glm::length(way);
        if (!(length > 0.0f) || !std::isfinite(length)) return false;
        const u32 excluded[] = {unit.entity};
        aabb_tree::ray_filter filter{.candidate = {}, .best = {}, .excluded = std::span<const u32>(excluded), .allow_bounding_volume = false, .reach = 1.0f};
        // The line is lengthened by the margin: at length 5 and margin 0.35 the ray ends 5.35 from
        // the unit's middle.
        world.tree.RayQuery({Vec(from), Vec(eye + way * (keep.eye / length))}, filter);
        return filter.best.entity == aabb_tree::null_node;
    }

    bool EyeClear(const coordinator::instance& world, const subject& unit, const glm::vec3& eye, const margins& keep)
    {
        boundingbox room;
        room.MinPoint = {-keep.eye, -keep.eye, -keep.eye};
        room.MaxPoint = {keep.eye, keep.eye, keep.eye};
        transform at;
        at.Position = Vec(eye);
        const glm::vec3 near_low = eye - glm::vec3(keep.eye), near_high = eye + glm::vec3(keep.eye);
        // The tree only proposes candidates; each is tested again below with the box from its own
        // components, and one that merely touches the cube around the eye passes.
        for (const u32 other : world.tree.QueryOverlaps(room, at, 0.0f))
        {
            if (other == unit.entity || !Solid(world, other)) continue;
            const entity::info& record = world.archetype_manager.Entities()[other];
            const boundingbox* box = record.archetype->FindComponent<boundingbox>(record.PoolDetails);
            const transform* place = record.archetype->FindComponent<transform>(record.PoolDetails);
            if (!box || !place) continue;
            const glm::vec3 origin = Glm(place->Position) + Glm(place->Offset);
            const glm::vec3 low = origin + Glm(box->MinPoint), high = origin + Glm(box->MaxPoint);
            if (glm::all(glm::lessThan(low, near_high)) && glm::all(glm::lessThan(near_low, high))) return false;
        }
        return true;
    }

    bool OnTheUnitsSide(const coordinator::instance& world, const subject& unit, const glm::vec3& eye)
    {
        const glm::vec3 middle = unit.Middle();
        const f32 height = unit.high.y + over_the_top;
        const glm::vec3 from(middle.x, height, middle.z);
        const glm::vec3 to(eye.x, height, eye.z);
        // An eye almost straight above or below the unit leaves next to no level line to test.
        if (glm::length(to - from) < to_stay_at.eye) return true;
        const u32 excluded[] = {unit.entity};
        aabb_tree::ray_filter filter{.candidate = {}, .best = {}, .excluded = std::span<const u32>(excluded), .allow_bounding_volume = false, .reach = 1.0f};
        world.tree.RayQuery({Vec(from), Vec(to)}, filter);
        return filter.best.entity == aabb_tree::null_node;
    }

    bool Shows(const coordinator::instance& world, const camera& posed, const subject& unit, const margins& keep)
    {
        const glm::vec3 eye = Glm(posed.Eye);
        // The projection test needs no tree query, so failing it first spares the other three.
        return InPicture(posed, unit, keep) && EyeClear(world, unit, eye, keep) && SightClear(world, unit, eye, keep) && OnTheUnitsSide(world, unit, eye);
    }

    std::optional<orbit> NearestShowing(const coordinator::instance& world, const camera& view, const subject& unit, const orbit& from, f32 player_theta, f32 wall_clearance)
    {
        struct direction
        {
            f32 theta, azimuth, cost;
        };
        // Places on a fixed grid (and the player's own height): the same places whatever the
        // camera's way there, so the nearest one stays the nearest as the camera moves to it.
        std::vector<direction> tried;
        std::vector<f32> thetas{player_theta};
        // The heights step by 15 * 2 / 3 = 10 degrees; with "Max Theta" under 30 only the player's
        // own height is tried.
        for (f32 theta = top_theta; theta <= view.MaxTheta; theta += orbit_grid * 2.0f / 3.0f) thetas.push_back(theta);
        std::vector<f32> azimuths;
        for (f32 azimuth = 0.0f; azimuth < 360.0f; azimuth += orbit_grid) azimuths.push_back(azimuth);
        // From theta 50, climbing to 30 costs 20, while turning by one grid step of 15 costs 150,
        // so such a climb is tried well before the turn.
        for (const f32 theta : thetas)
            for (const f32 azimuth : azimuths) tried.push_back({theta, azimuth, std::fabs(theta - from.theta) + turn_cost * TurnBetween(azimuth, from.azimuth)});
        // Equal costs keep their order of entry: from azimuth 0, azimuths 15 and 345 both cost 150
        // at the same height, and 15 is tried first.
        std::stable_sort(tried.begin(), tried.end(), [](const direction& a, const direction& b) { return a.cost < b.cost; });

        for (const direction& way : tried)
        {
            const f32 room = RoomOut(world, view, unit, Outward(way.theta, way.azimuth), wall_clearance);
            // As far out as the room allows, then nearer in case the last stretch is what hides it.
            for (const f32 share : {1.0f, 0.8f, 0.6f})
            {
                const f32 radius = room * share;
                // The shares fall, so the remaining ones would be too near as well.
                if (radius < view.MinRadius) break;
                const orbit place{way.theta, way.azimuth, radius};
                if (Shows(world, Posed(view, place, unit), unit, Same(place, from) ? to_stay_at : to_move_to)) return place;
            }
        }
        return std::nullopt;
    }
}
