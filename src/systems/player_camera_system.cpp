#include "systems/player_camera_system.h"

#include "components/collision.h"
#include "components/player.h"
#include "components/hierarchy.h"
#include "components/rendering.h"
#include "components/spatial.h"
#include "ecs/coordinator.h"
#include "systems/camera_system.h"
#include "systems/component_query.h"

#include <algorithm>
#include <cmath>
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
    const f32 dt = coordinator.frame_clock.dt;
    for (corvane::archetype::instance* archetype : coordinator.Search(*m_query))
    {
        archetype->Lock();
        for (u32 key = 0; key < corvane::archetype::pool_count; ++key)
        {
            corvane::vm::instance& pool = archetype->Pool(key);
            auto* places = pool.Column<transform>();
            auto* controllers = pool.Column<player_controller>();
            auto* views = pool.Column<camera>();
            const auto* boxes = pool.Column<boundingbox>();
            if (!places || !controllers || !views) continue;
            for (u32 row = 0; row < pool.RowCount(); ++row)
            {
                const player_controller& controller = controllers[row];
                camera& view = views[row];
                if (!controller.PlayerActiveStatus || controller.PlayerFPSStatus || !view.Active) continue;
                const u32 self = pool.EntityAt(row).GlobalIndex;
                if (!boxes)
                {
                    if (const std::optional<f32> room = FindRoom(self, places[row].Position, view)) EaseRadius(view, *room, dt * view.ZoomRate);
                    continue;
                }
                const corvane::framing::subject unit = Subject(self, places[row], boxes[row]);
                EaseToward(view, FramingGoal(unit, view, places[row].Position), dt * view.ZoomRate, dt * orbit_rate);
                camera_system::OrbitView(view, {unit.target.x, unit.target.y, unit.target.z});
            }
        }
        archetype->Unlock();
    }
}

corvane::framing::subject player_camera_system::Subject(u32 self, const transform& place, const boundingbox& box) noexcept
{
    const glm::vec3 origin(place.Position.x + place.Offset.x, place.Position.y + place.Offset.y, place.Position.z + place.Offset.z);
    const glm::vec3 low = origin + glm::vec3(box.MinPoint.x, box.MinPoint.y, box.MinPoint.z);
    const glm::vec3 high = origin + glm::vec3(box.MaxPoint.x, box.MaxPoint.y, box.MaxPoint.z);
    const glm::vec3 middle = (low + high) * 0.5f;
    return {self, low, high, middle - glm::vec3(0.0f, (high.y - low.y) * look_below_middle, 0.0f)};
}

corvane::framing::orbit player_camera_system::FramingGoal(const corvane::framing::subject& unit, const camera& view, const corvane::Vector3f& position) const
{
    using namespace corvane::framing;
    // Where the player left the camera, back within the angles the player may turn it to, as
    // far out as the rays behind the unit allow that way (all the way when they hit nothing).
    // The rays leave from the unit, below or above the target: they are cast toward the eye
    // at the farthest radius, so that the room found does not change as the radius eases.
    orbit wanted{std::clamp(view.Theta, view.MinTheta, view.MaxTheta), view.Azimuth, view.MaxRadius};
    camera probe = Posed(view, wanted, unit);
    probe.CameraOffset = {unit.target.x - position.x, unit.target.y - position.y, unit.target.z - position.z};
    const std::optional<f32> room = FindRoom(unit.entity, position, probe);
    camera eased = view;
    EaseRadius(eased, room.value_or(view.MaxRadius + wall_clearance), view.MaxRadius);
    wanted.radius = eased.Radius;
    const orbit now{view.Theta, view.Azimuth, view.Radius};
    if (Shows(coordinator, Posed(view, wanted, unit), unit, Same(wanted, now) ? to_stay_at : to_move_to)) return wanted;
    return NearestShowing(coordinator, view, unit, now, wanted.theta, wall_clearance).value_or(wanted);
}

void player_camera_system::EaseToward(camera& view, const corvane::framing::orbit& goal, f32 radius_step, f32 angle_step) noexcept
{
    const f32 gap = goal.radius - view.Radius;
    if (std::fabs(gap) > corvane::framing::same_radius) view.Radius += std::clamp(gap, -radius_step, radius_step);

    const f32 climb = goal.theta - view.Theta;
    if (std::fabs(climb) > corvane::framing::same_angle) view.Theta += std::clamp(climb, -angle_step, angle_step);

    // The short way round.
    f32 turn = std::fmod(goal.azimuth - view.Azimuth, 360.0f);
    if (turn > 180.0f) turn -= 360.0f;
    if (turn < -180.0f) turn += 360.0f;
    if (std::fabs(turn) > corvane::framing::same_angle)
    {
        view.Azimuth = std::fmod(view.Azimuth + std::clamp(turn, -angle_step, angle_step), 360.0f);
        if (view.Azimuth < 0.0f) view.Azimuth += 360.0f;
    }
}

std::optional<f32> player_camera_system::FindRoom(u32 self, const corvane::Vector3f& position, const camera& view) const
{
    const f32 dx = view.Eye.x - position.x;
    const f32 dy = view.Eye.y - position.y;
    const f32 dz = view.Eye.z - position.z;
    const f32 length = std::sqrt(dx * dx + dy * dy + dz * dz);
    // An eye on the character gives no direction to look along.
    if (!(length > 0.0f) || !std::isfinite(length)) return std::nullopt;
    const f32 scale = view.MaxRadius / length;
    const corvane::Vector3f dir{dx * scale, dy * scale, dz * scale};

    // The eye orbits the target, which the camera offset lifts off the character: the room
    // is measured from there, along the view.
    const corvane::Vector3f target{position.x + view.CameraOffset.x, position.y + view.CameraOffset.y, position.z + view.CameraOffset.z};
    const f32 vx = view.Eye.x - target.x, vy = view.Eye.y - target.y, vz = view.Eye.z - target.z;
    const f32 view_length = std::sqrt(vx * vx + vy * vy + vz * vz);
    if (!(view_length > 0.0f) || !std::isfinite(view_length)) return std::nullopt;

    const f32 c = std::cos(ray_fan);
    const f32 s = std::sin(ray_fan);
    const u32 excluded[] = {self};
    std::optional<f32> room;
    for (const f32 sine : {s, -s})
    {
        const corvane::Vector3f along{dir.x * c + dir.z * sine, dir.y, -dir.x * sine + dir.z * c};
        const corvane::Vector3f end{position.x + along.x, position.y + along.y, position.z + along.z};
        corvane::aabb_tree::ray_filter filter{.candidate = {}, .best = {}, .excluded = std::span<const u32>(excluded), .allow_bounding_volume = false};
        coordinator.tree.RayQuery({position, end}, filter);
        if (filter.best.entity == corvane::aabb_tree::null_node) continue;
        const f32 t = filter.best.distance;
        const f32 hx = position.x + along.x * t - target.x;
        const f32 hy = position.y + along.y * t - target.y;
        const f32 hz = position.z + along.z * t - target.z;
        const f32 depth = (hx * vx + hy * vy + hz * vz) / view_length;
        if (!room || depth < *room) room = depth;
    }
    return room;
}

void player_camera_system::EaseRadius(camera& view, f32 room, f32 step) noexcept
{
    const f32 goal = std::max(view.MinRadius, std::min(view.MaxRadius, room - wall_clearance));
    const f32 gap = goal - view.Radius;
    // A step wider than the gap stops on the goal: at a few frames a second it would
    // otherwise swing about it for good.
    if (std::fabs(gap) > settle_distance) view.Radius += std::clamp(gap, -step, step);
}
