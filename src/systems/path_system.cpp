/*
 * Once per update, builds a spline for each path id into m_splines, draws the splines when
 * debugging, steps the followers while running, then empties the map. Both step functions keep
 * their state in the follower's Distance: it is turned into a spline parameter, MoveTo places the
 * entity there, and only then is Distance advanced, so the new value shows in the next step.
 * OnSystemCreated has to run first, since it builds the queries.
 */
#include "systems/path_system.h"

#include "components/core.h"
#include "components/hierarchy.h"
#include "components/dialogue.h"
#include "components/spatial.h"
#include "ecs/coordinator.h"
#include "renderer/debug_system.h"
#include "systems/component_query.h"
#include "systems/row_walk.h"

#include <glm/vec3.hpp>

#include <algorithm>
#include <cmath>

namespace
{
    constexpr f32 pi = 3.14159265f;

    // Drops w, which in a curve's points holds a segment's length, not a coordinate.
    glm::vec3 Vec3(const corvane::Vector4f& p) noexcept { return {p.x, p.y, p.z}; }
}

void path_system::OnSystemCreated()
{
    using corvane::type_list;
    const auto& components = coordinator.component_manager;
    m_paths = corvane::systems::BuildQuery<type_list<path, transform>, type_list<>, type_list<prefab>>(components);
    // Excluding cinematic here keeps a cut-scene follower from being stepped twice in one frame,
    // once by each follower query.
    m_followers = corvane::systems::BuildQuery<type_list<path_follower, transform>, type_list<name, offset>, type_list<prefab, cinematic>>(components);
    m_cinematics = corvane::systems::BuildQuery<type_list<path_follower, transform, cinematic>, type_list<name, offset>, type_list<prefab>>(components);
    m_debug = coordinator.GetSystem<debug_system>();
}

const debug_system* path_system::DrawingDebug() const noexcept { return m_debug && m_debug->draw_colliders ? m_debug : nullptr; }

// Adding pi starts the cosine at its lowest, so the factor is 1.7 - 0.8 cos(2 pi p): 1.7 at a
// quarter of the way. It never reaches zero; otherwise a follower standing at an end could not
// leave it.
f32 path_system::SpeedFactor(f32 progress) noexcept { return 0.8f * std::cos(2.0f * pi * progress + pi) + 1.7f; }

void path_system::OnUpdate()
{
    if (!m_paths || !m_followers || !m_cinematics) return;
    using corvane::vm::instance;

    // The first path of an id this frame serves every follower of that id.
    corvane::systems::ForEachRow(coordinator, *m_paths, [&](instance& pool, u32 row) {
        const path& route = pool.GetComponent<path>(row);
        if (m_splines.contains(route.PathID)) return;
        m_splines.emplace(route.PathID, route.BuildSpline(pool.GetComponent<transform>(row).Position));
    });

    if (DrawingDebug())
    {
        corvane::systems::ForEachRow(coordinator, *m_paths, [&](instance& pool, u32 row) {
            // The loop above has filled in every id of this query, so the lookup adds no empty
            // spline. The sampler below holds a reference into the map, valid only until the clear
            // that ends the update.
            const spline& curve = m_splines[pool.GetComponent<path>(row).PathID];
            std::vector<glm::vec3> points;
            points.reserve(curve.points.size());
            for (const corvane::Vector4f& p : curve.points) points.push_back(Vec3(p));
            m_debug->DrawPath(std::move(points), [&curve](f32 t) { return Vec3(path::GetSplinePoint(curve, t)); });
        });
    }

    if (running)
    {
        const f32 dt = coordinator.frame_clock.dt;
        corvane::systems::ForEachRow(coordinator, *m_followers, [&](instance& pool, u32 row) {
            path_follower& follower = pool.GetComponent<path_follower>(row);
            const auto curve = m_splines.find(follower.PathID);
            // A follower whose id matches no path is left untouched, Arrived included.
            if (curve == m_splines.end()) return;
            StepFollower(follower, pool.GetComponent<transform>(row), pool.FindComponent<offset>(row), curve->second, dt);
        });
        corvane::systems::ForEachRow(coordinator, *m_cinematics, [&](instance& pool, u32 row) {
            path_follower& follower = pool.GetComponent<path_follower>(row);
            const auto curve = m_splines.find(follower.PathID);
            if (curve == m_splines.end()) return;
            StepCinematic(follower, pool.GetComponent<cinematic>(row), pool.GetComponent<transform>(row), pool.FindComponent<offset>(row),
                          curve->second, dt);
        });
    }
    // Needed for the next frame: an id still present would be skipped above and keep its old
    // curve.
    m_splines.clear();
}

void path_system::MoveTo(const corvane::Vector4f& point, path_follower& follower, transform& place, offset* shift)
{
    follower.SplinePoint = {point.x, point.y, point.z};
    if (shift)
    {
        corvane::Vector3f& o = shift->PositionOffset;
        // Adds the gap between point and position to the offset: point 5, position 3 and offset 1
        // give 3. Position itself is not written here, so it has to take up the offset before the
        // next step, or the same gap is added again.
        o = {o.x + point.x - place.Position.x, o.y + point.y - place.Position.y, o.z + point.z - place.Position.z};
    }
    else
        place.Position = {point.x, point.y, point.z};
}

void path_system::StepFollower(path_follower& follower, transform& place, offset* shift, const spline& curve, f32 dt)
{
    if (follower.PauseTravel) return;
    // A path of fewer than four points has no curve to stand on: the follower stays, and counts
    // as arrived so that nothing waits for it forever.
    if (curve.points.size() < 4)
    {
        follower.Arrived = true;
        return;
    }
    // Plain comparison is enough, because the clamps below leave Distance exactly on 0 or total.
    const bool at_end = follower.Reversed ? follower.Distance <= 0.0f : follower.Distance >= curve.total;
    follower.Arrived = at_end;
    if (at_end)
    {
        if (!follower.BackAndForth) return;
        // Arrived stays true for this step although the follower already sets off back.
        follower.Reversed = !follower.Reversed;
    }

    const corvane::Vector4f point = path::GetSplinePoint(curve, path::ParameterAt(curve, follower.Distance));
    MoveTo(point, follower, place, shift);

    // All points in one place make a curve of no length: the follower stands at its ease.
    const f32 progress = curve.total > 0.0f ? follower.Distance / curve.total : 0.0f;
    const f32 step = SpeedFactor(progress) * follower.TravelSpeed * dt;
    // With total 10, Distance 9.9 and a step of 0.25, Distance becomes 10 and the next step finds
    // the end.
    if (follower.Reversed)
        follower.Distance = std::max(0.0f, follower.Distance - step);
    else
        follower.Distance = std::min(curve.total, follower.Distance + step);

    if (DrawingDebug())
    {
        // With an offset the line spans the gap MoveTo has just added to it; without one both ends
        // coincide.
        std::vector<glm::vec3> tie{Vec3(point), {place.Position.x, place.Position.y, place.Position.z}};
        m_debug->AddLines(tie, debug_system::highlighted_lines);
    }
}

void path_system::StepCinematic(path_follower& follower, cinematic& legs, transform& place, offset* shift, const spline& curve, f32 dt)
{
    if (follower.PauseTravel) return;
    if (follower.Distance >= curve.total || curve.points.size() < 4)
    {
        follower.Arrived = true;
        return;
    }
    const i32 k = legs.Index;
    // Index passes the last leg when that leg's hold ends; from then on the follower stands still.
    if (k < 0 || static_cast<std::size_t>(k) >= legs.CinematicInfos.size()) return;
    const cinematic::CinematicInfo& leg = legs.CinematicInfos[static_cast<std::size_t>(k)];

    if (legs.OnHold)
    {
        legs.Timer += dt;
        // Distance does not advance during a hold. A HoldTime of 0 ends on the first held step
        // with a positive dt, and travel resumes the step after.
        if (legs.Timer > leg.HoldTime)
        {
            legs.OnHold = false;
            legs.Timer = 0.0f;
            legs.Index = k + 1;
        }
        return;
    }

    f32 t = path::ParameterAt(curve, follower.Distance);
    // Whole parameters are control points, so passing k means leg k's stop was reached; t is
    // pulled back to stand exactly on it.
    if (t > static_cast<f32>(k))
    {
        legs.OnHold = true;
        t = static_cast<f32>(k);
    }
    MoveTo(path::GetSplinePoint(curve, t), follower, place, shift);

    // Leg k (from 1) runs over segment k - 1; leg 0 only reaches the first hold.
    f32 progress = 0.0f;
    // Cannot wrap below zero: curves of fewer than four points have returned above.
    const std::size_t segments = curve.points.size() - 3;
    if (k >= 1 && static_cast<std::size_t>(k - 1) < segments)
    {
        f32 start = 0.0f;
        // Sums the segments before this leg's own. For k = 3 and lengths 2, 3, 5, start is 5; at
        // Distance 7.5 progress is 0.5 and the speed factor 2.5.
        for (i32 i = 0; i + 1 < k; ++i) start += curve.points[static_cast<std::size_t>(i)].w;
        const f32 length = curve.points[static_cast<std::size_t>(k - 1)].w;
        if (length > 0.0f) progress = std::clamp((follower.Distance - start) / length, 0.0f, 1.0f);
    }
    follower.Distance = std::min(curve.total, follower.Distance + SpeedFactor(progress) * leg.MoveSpeed * dt);
}
