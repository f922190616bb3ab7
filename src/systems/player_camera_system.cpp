#include "systems/player_camera_system.h"

#include "components/collision.h"
#include "components/hierarchy.h"
#include "components/player.h"
#include "components/rendering.h"
#include "components/spatial.h"
#include "ecs/coordinator.h"
#include "systems/camera_system.h"
#include "systems/component_query.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <span>

void player_camera_system::OnSystemCreated()
{
    using corvane::type_list;
    m_query = corvane::systems::BuildQuery<type_list<corvane::component::entity, transform, player_controller, camera, mesh>, type_list<>,
                                           type_list<prefab>>(coordinator.component_manager);
}

void player_camera_system::OnUpdate()
{
    if (paused || !m_query) return;
    const f32 step = coordinator.frame_clock.dt;
    for (corvane::archetype::instance* archetype : coordinator.Search(*m_query))
    {
        archetype->Lock();
        for (u32 key = 0; key < corvane::archetype::pool_count; ++key)
        {
            corvane::vm::instance& pool = archetype->Pool(key);
            const auto* places = pool.Column<transform>();
            const auto* controllers = pool.Column<player_controller>();
            auto* views = pool.Column<camera>();
            auto* looks = pool.Column<mesh>();
            const auto* boxes = pool.Column<boundingbox>();
            if (!places || !controllers || !views || !looks) continue;
            for (u32 row = 0; row < pool.RowCount(); ++row)
                FollowUnit(pool.EntityAt(row).GlobalIndex, places[row], controllers[row], views[row], looks[row], boxes ? boxes + row : nullptr,
                           step * views[row].ZoomRate);
        }
        archetype->Unlock();
    }
}

void player_camera_system::FollowUnit(u32 self, const transform& place, const player_controller& controller, camera& view, mesh& look,
                                      const boundingbox* box, f32 step) const
{
    if (controller.PlayerFPSStatus) return;
    const bool controlled = controller.PlayerActiveStatus && view.Active;
    if (controlled)
    {
        const camera before = view;
        if (FollowPlayersLine(self, place, view, step) && box && EyeAgainstUnit(view.Eye, place, *box))
            if (const std::optional<f32> theta = RisenTheta(self, place, before, *box))
            {
                view = before;
                RiseOver(self, place, view, *theta, *box, step);
            }
    }
    look.Active = !(controlled && box && EyeAgainstUnit(view.Eye, place, *box));
}

bool player_camera_system::FollowPlayersLine(u32 self, const transform& place, camera& view, f32 step) const
{
    const std::optional<f32> hit = NearestHit(self, place.Position, view);
    if (!hit) return false;
    // The orbit placed the eye at the radius it read: for a stored radius that is no number,
    // not the stored one.
    const f32 before = camera_system::OrbitOf(view).radius;
    EaseRadius(view, *hit, step);
    // The eye was placed this frame with the old radius: left there, this frame's picture
    // would be taken from inside or behind the scenery the rays just met. An eye easing out
    // waits for the next frame's orbit, where the rays look along the line to it before a
    // picture is taken from there.
    if (view.Radius < before)
        camera_system::OrbitView(view, view.Target);
    else if (view.Radius > before && StepOutMeetsScenery(self, place, view))
        view.Radius = before;
    // The eye orbits a point above the unit's middle, where the rays start: under a ceiling
    // or a floor the unit has sunk through, the eye meets it before the rays do. Then the eye
    // stops short of where its own line meets it.
    if (!SightClear(self, place.Position, view.Eye))
    {
        view.Radius = std::min(view.Radius, GoalRadius(view, OrbitLineHit(self, view)));
        camera_system::OrbitView(view, view.Target);
    }
    return true;
}

std::optional<f32> player_camera_system::RisenTheta(u32 self, const transform& place, const camera& view, const boundingbox& box) const
{
    // The search tilts up from the line the eye is on, whatever the player's stored angle: the
    // polar angle the orbit reads, from the vertical on the azimuth's side or, for an angle
    // read as negative or past 180 degrees, on the other side. Folded so it lies within 180
    // degrees, where `rise_tries` steps reach the highest line from anywhere.
    const f32 read = camera_system::OrbitOf(view).theta;
    const f32 folded = read > 180.0f ? read - 360.0f : read < -180.0f ? read + 360.0f : read;
    const f32 side = folded < 0.0f ? -1.0f : 1.0f;
    f32 polar = std::abs(folded);
    // The last line tried looks down from straight above the unit, or near enough that the
    // orbit still tells which way is ahead.
    for (int tried = 0; tried < rise_tries; ++tried)
    {
        polar = std::max(polar - rise_step, highest_theta);
        const f32 theta = side * polar;
        camera risen = view;
        risen.Theta = theta;
        risen.Radius = GoalRadius(risen, OrbitLineHit(self, risen));
        camera_system::OrbitView(risen, view.Target);
        // The rays leave the target, above the unit's middle: the lines from the middle and
        // from the unit's feet to the eye run lower and may still graze the edge the camera
        // rises over. Risen, the camera shows where the unit stands, not only its head.
        const corvane::Vector3f feet{place.Position.x + place.Offset.x, place.Position.y + place.Offset.y + box.MinPoint.y + feet_height,
                                     place.Position.z + place.Offset.z};
        if (!EyeAgainstUnit(risen.Eye, place, box) && SightClear(self, place.Position, risen.Eye) && SightClear(self, feet, risen.Eye))
            return theta;
        if (polar <= highest_theta) break;
    }
    return std::nullopt;
}

void player_camera_system::RiseOver(u32 self, const transform& place, camera& view, f32 theta, const boundingbox& box, f32 step) const
{
    const f32 players = view.Theta;
    view.Theta = theta;
    const f32 hit = OrbitLineHit(self, view);
    EaseRadius(view, hit, step);
    camera_system::OrbitView(view, view.Target);
    // Still easing out from where the player's line had left it, the eye may not yet have
    // come clear of the unit: it goes out to the room at once rather than hide the unit.
    if (EyeAgainstUnit(view.Eye, place, box))
    {
        view.Radius = GoalRadius(view, hit);
        camera_system::OrbitView(view, view.Target);
    }
    view.Theta = players;
}

bool player_camera_system::SightClear(u32 self, const corvane::Vector3f& from, const corvane::Vector3f& to) const
{
    const u32 excluded[] = {self};
    corvane::aabb_tree::ray_filter filter{.candidate = {}, .best = {}, .excluded = std::span<const u32>(excluded), .allow_bounding_volume = false};
    coordinator.tree.RayQuery({from, to}, filter);
    return filter.best.entity == corvane::aabb_tree::null_node || filter.best.distance >= 1.0f;
}

f32 player_camera_system::OrbitLineHit(u32 self, const camera& view) const
{
    const corvane::Vector3f around = camera_system::OrbitDirection(view);
    const f32 reach = view.MaxRadius;
    return NearestHitAlong(self, view.Target, {reach * around.x, reach * around.y, reach * around.z});
}

bool player_camera_system::StepOutMeetsScenery(u32 self, const transform& place, const camera& view) const
{
    camera ahead = view;
    camera_system::OrbitView(ahead, view.Target);
    const std::optional<f32> hit = NearestHit(self, place.Position, ahead);
    if (!hit) return false;
    const f32 stepped = ahead.Radius;
    EaseRadius(ahead, *hit, 0.0f);
    return ahead.Radius < stepped;
}

bool player_camera_system::EyeAgainstUnit(const corvane::Vector3f& eye, const transform& place, const boundingbox& box) noexcept
{
    const corvane::Vector3f origin{place.Position.x + place.Offset.x, place.Position.y + place.Offset.y, place.Position.z + place.Offset.z};
    const corvane::aabb_tree::box near = corvane::aabb_tree::MakeFatBox(box, origin, own_model_clearance);
    return eye.x > near.min.x && eye.x < near.max.x && eye.y > near.min.y && eye.y < near.max.y && eye.z > near.min.z && eye.z < near.max.z;
}

std::optional<f32> player_camera_system::NearestHit(u32 self, const corvane::Vector3f& position, const camera& view) const
{
    const f32 dx = view.Eye.x - position.x;
    const f32 dy = view.Eye.y - position.y;
    const f32 dz = view.Eye.z - position.z;
    // In doubles: the squares of the distance to an eye a huge stored radius placed would
    // overflow floats, and leave it there for good.
    const double length = std::sqrt(static_cast<double>(dx) * dx + static_cast<double>(dy) * dy + static_cast<double>(dz) * dz);
    // An eye on the character gives no direction to look along.
    if (!(length > 0.0) || !std::isfinite(length)) return std::nullopt;
    const f32 scale = static_cast<f32>(view.MaxRadius / length);
    return NearestHitAlong(self, position, {dx * scale, dy * scale, dz * scale});
}

f32 player_camera_system::NearestHitAlong(u32 self, const corvane::Vector3f& from, const corvane::Vector3f& reach) const
{
    const f32 c = std::cos(side_ray_turn);
    const f32 s = std::sin(side_ray_turn);
    // The two side rays leave about 16 degrees either side of the line to the eye, so a crate
    // right on that line would hide the character from a camera they never pull in: a third
    // ray runs along the line itself.
    const corvane::Vector3f rays[] = {
        {reach.x * c + reach.z * s, reach.y, -reach.x * s + reach.z * c},
        {reach.x * c - reach.z * s, reach.y, reach.x * s + reach.z * c},
        reach,
    };
    const u32 excluded[] = {self};
    f32 nearest = std::numeric_limits<f32>::infinity();
    for (const corvane::Vector3f& along : rays)
    {
        const corvane::Vector3f end{from.x + along.x, from.y + along.y, from.z + along.z};
        corvane::aabb_tree::ray_filter filter{.candidate = {}, .best = {}, .excluded = std::span<const u32>(excluded), .allow_bounding_volume = false};
        coordinator.tree.RayQuery({from, end}, filter);
        if (filter.best.entity == corvane::aabb_tree::null_node) continue;
        // A tie keeps the earlier ray's hit.
        nearest = std::min(nearest, filter.best.distance);
    }
    return nearest;
}

f32 player_camera_system::GoalRadius(const camera& view, f32 hit) noexcept
{
    // The eye stops short of the hit: resting on it, the near plane would cut into the wall.
    // With no hit at all the whole reach is free (a zero reach times no hit is no number).
    const f32 room = std::isinf(hit) ? view.MaxRadius : view.MaxRadius * hit - wall_clearance;
    return std::max(view.MinRadius, std::min(view.MaxRadius, room));
}

void player_camera_system::EaseRadius(camera& view, f32 hit, f32 step) noexcept
{
    const f32 goal = GoalRadius(view, hit);
    // A step that would pass the goal stops on it: at a few frames a second a step is wider
    // than the settle distance and the radius would otherwise swing about the goal for good.
    // Scenery nearer than the eye brings it to the goal at once: eased in, the eye would stand
    // inside or behind the wall or crate for as long as the easing takes after each turn or
    // step. It comes in however little the goal lies inside it: where "Min Radius" holds the
    // goal, with a unit backed flush against a wall, the wall's face lies within a hair of the
    // goal, and an eye resting up to the settle distance beyond it stands in the wall. The goal
    // lies within the limits, so the radius does too. A stored radius that is no number (the
    // orbit reads it as a new camera's) comes to the goal at once.
    if (!std::isfinite(view.Radius) || view.Radius > goal)
        view.Radius = goal;
    else if (goal - view.Radius > settle_distance)
        view.Radius = std::min(view.Radius + step, goal);
}
