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
                if (const std::optional<f32> hit = FindOcclusion(pool.EntityAt(row).GlobalIndex, places[row].Position, view))
                    EaseRadius(view, *hit, step * view.ZoomRate);
            }
        }
        archetype->Unlock();
    }
}

std::optional<f32> player_camera_system::FindOcclusion(u32 self, const corvane::Vector3f& position, const camera& view) const
{
    const f32 dx = view.Eye.x - position.x;
    const f32 dy = view.Eye.y - position.y;
    const f32 dz = view.Eye.z - position.z;
    const f32 length = std::sqrt(dx * dx + dy * dy + dz * dz);
    // An eye on the character gives no direction to look along.
    if (!(length > 0.0f) || !std::isfinite(length)) return std::nullopt;
    const f32 scale = view.MaxRadius / length;
    const corvane::Vector3f dir{dx * scale, dy * scale, dz * scale};

    const f32 c = std::cos(ray_fan);
    const f32 s = std::sin(ray_fan);
    auto rotated_end = [&](f32 sine) {
        return corvane::Vector3f{position.x + dir.x * c + dir.z * sine, position.y + dir.y, position.z - dir.x * sine + dir.z * c};
    };

    const u32 excluded[] = {self};
    auto cast = [&](const corvane::Vector3f& end) {
        corvane::aabb_tree::ray_filter filter{.candidate = {}, .best = {}, .excluded = std::span<const u32>(excluded), .allow_bounding_volume = false};
        coordinator.tree.RayQuery({position, end}, filter);
        return filter.best;
    };
    const corvane::aabb_tree::ray_hit first = cast(rotated_end(s));
    const corvane::aabb_tree::ray_hit second = cast(rotated_end(-s));
    const corvane::aabb_tree::ray_hit& nearest = second.distance < first.distance ? second : first;
    if (nearest.entity == corvane::aabb_tree::null_node) return std::nullopt;
    return nearest.distance;
}

void player_camera_system::EaseRadius(camera& view, f32 hit, f32 step) noexcept
{
    const f32 goal = std::max(view.MinRadius, std::min(view.MaxRadius, view.MaxRadius * hit));
    f32& radius = view.Radius;
    if (radius < goal)
    {
        if (radius + step < view.MaxRadius && goal - radius > settle_distance) radius += step;
    }
    else if (radius > goal)
    {
        if (radius - step > view.MinRadius && radius - goal > settle_distance) radius -= step;
    }
}
