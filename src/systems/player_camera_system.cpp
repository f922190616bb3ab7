#include "systems/player_camera_system.h"

#include "components/player.h"
#include "components/hierarchy.h"
#include "components/rendering.h"
#include "components/spatial.h"
#include "ecs/coordinator.h"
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
    const f32 step = coordinator.frame_clock.dt;
    for (corvane::archetype::instance* archetype : coordinator.Search(*m_query))
    {
        archetype->Lock();
        for (u32 key = 0; key < corvane::archetype::pool_count; ++key)
        {
            corvane::vm::instance& pool = archetype->Pool(key);
            auto* places = pool.Column<transform>();
            auto* controllers = pool.Column<player_controller>();
            auto* views = pool.Column<camera>();
            if (!places || !controllers || !views) continue;
            for (u32 row = 0; row < pool.RowCount(); ++row)
            {
                const player_controller& controller = controllers[row];
                camera& view = views[row];
                if (!controller.PlayerActiveStatus || controller.PlayerFPSStatus || !view.Active) continue;
                if (const std::optional<f32> room = FindRoom(pool.EntityAt(row).GlobalIndex, places[row].Position, view))
                    EaseRadius(view, *room, step * view.ZoomRate);
            }
        }
        archetype->Unlock();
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
