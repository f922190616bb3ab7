/*
 * Turns collider components and paths into line segments held in two lists, one normal and one
 * highlighted. Each update walks the archetypes the query finds and hands every row's shapes to
 * DrawColliders, which builds them one at a time and passes them on through AddLines. The lists
 * grow over the frame and are emptied in OnFrameEnd, so whoever draws them has to read them before
 * that.
 */
#include "renderer/debug_system.h"

#include "ecs/coordinator.h"
#include "renderer/debug_lines.h"
#include "components/hierarchy.h"
#include "systems/component_query.h"

#include <optional>

namespace
{
    glm::vec3 Vec(const corvane::Vector3f& v) { return {v.x, v.y, v.z}; }

    // The one wedge side a slope names; nothing when it names none or several.
    std::optional<corvane::render::wedge_side> WedgeSide(const slope* ramp)
    {
        using corvane::render::wedge_side;
        // The flags are added up, so exactly one set gives 1. North and East together give 2, and
        // the entity's box is then drawn as a plain box.
        if (!ramp || ramp->North + ramp->South + ramp->East + ramp->West != 1) return std::nullopt;
        if (ramp->North) return wedge_side::north;
        if (ramp->South) return wedge_side::south;
        if (ramp->East) return wedge_side::east;
        // The sum was 1 and the other three are unset, so only West is left.
        return wedge_side::west;
    }
}

void debug_system::OnSystemCreated()
{
    shape_query = corvane::systems::BuildQuery<all_of, any_of, corvane::type_list<prefab>>(coordinator.component_manager);
}

void debug_system::OnUpdate()
{
    // The query is missing when it could not be built, and then there is nothing to walk.
    if (!shape_query) return;
    for (corvane::archetype::instance* archetype : coordinator.Search(*shape_query))
    {
        // The lock covers the whole walk because raw column pointers are used until the last row.
        // An early exit added to these loops must still reach Unlock.
        archetype->Lock();
        for (u32 key = 0; key < corvane::archetype::pool_count; ++key)
        {
            corvane::vm::instance& pool = archetype->Pool(key);
            // Unlike the columns below, this one is indexed without a null check: the query
            // requires a transform.
            auto* places = pool.Column<transform>();
            auto* boxes = pool.Column<boundingbox>();
            auto* balls = pool.Column<sphere>();
            auto* segments = pool.Column<LineSegment>();
            auto* rays = pool.Column<Ray>();
            auto* triangles = pool.Column<Triangle>();
            auto* planes = pool.Column<Plane>();
            auto* frusta = pool.Column<Frustum>();
            auto* ramps = pool.Column<slope>();
            // Turns a column the pool does not have into a null shape, which DrawColliders skips.
            const auto at = [](auto* column, u32 row) { return column ? column + row : nullptr; };
            for (u32 row = 0; row < pool.RowCount(); ++row)
                DrawColliders(places[row], {at(boxes, row), at(balls, row), at(segments, row), at(rays, row), at(triangles, row),
                                            at(planes, row), at(frusta, row), at(ramps, row)});
        }
        archetype->Unlock();
    }
}

void debug_system::OnFrameEnd()
{
    corvane::scene::DebugHotKeys(coordinator);
    // Emptied, not freed: the next frame draws about as many lines.
    for (std::vector<glm::vec3>& list : lines) list.clear();
}

void debug_system::AddLines(std::vector<glm::vec3>& points, std::size_t slot)
{
    // An unknown slot falls back to the highlighted list instead of indexing past the array: slot
    // 5 ends up in list 1.
    if (slot >= lines.size()) slot = highlighted_lines;
    std::vector<glm::vec3>& list = lines[slot];
    list.insert(list.end(), points.begin(), points.end());
    // DrawColliders reuses one vector for all its shapes and relies on it coming back empty;
    // otherwise a shape would be added again with the next one.
    points.clear();
}

void debug_system::DrawPath(std::vector<glm::vec3> points, const spline_point& curve)
{
    constexpr f32 marker_radius = 0.05f;
    constexpr f32 step = 0.05f;
    std::vector<glm::vec3> markers;
    for (const glm::vec3& point : points) corvane::render::AppendSphere(markers, point, marker_radius);
    AddLines(markers, highlighted_lines);

    // Besides having no curve to show, fewer than three points would make the unsigned size() - 3
    // below wrap round. Calling an empty std::function would throw.
    if (points.size() < 4 || !curve) return;
    std::vector<glm::vec3> segments;
    // The parameter spans one unit per point beyond the third. Four points give an end of 0.95, so
    // a segment starts below 0.95 and finishes no later than about 1.
    const f32 end = static_cast<f32>(points.size() - 3) - step;
    for (f32 t = 0.0f; end > t;)
    {
        // The curve is evaluated at both ends of each step, because the list needs pairs: the end
        // of one segment is stored again as the start of the next.
        segments.push_back(curve(t));
        t += step;
        segments.push_back(curve(t));
    }
    AddLines(segments, normal_lines);
}

void debug_system::DrawColliders(const transform& place, const shapes& found)
{
    if (!draw_colliders) return;
    using namespace corvane::render;
    // Only position and offset place the shapes; rotation and scale play no part.
    const glm::vec3 origin = Vec(place.Position) + Vec(place.Offset);

    // Each shape is built apart and handed over whole, into the list its flag picks.
    const auto emit = [this](std::vector<glm::vec3>& points, bool& collide) {
        AddLines(points, collide ? highlighted_lines : normal_lines);
        // The flag is a reference into the component itself, so a highlight lasts for one draw
        // unless it is set again.
        collide = false;
    };
    std::vector<glm::vec3> points;

    if (found.ball)
    {
        AppendSphere(points, origin, found.ball->Radius);
        emit(points, found.ball->IsCollide);
    }
    if (found.segment)
    {
        points = {Vec(found.segment->StartPoint) + origin, Vec(found.segment->EndPoint) + origin};
        emit(points, found.segment->IsCollide);
    }
    if (found.box)
    {
        const glm::vec3 low = Vec(found.box->MinPoint) + origin;
        const glm::vec3 high = Vec(found.box->MaxPoint) + origin;
        // A slope only changes how the box is drawn; without a box it adds no lines.
        if (const auto side = WedgeSide(found.ramp))
            AppendWedge(points, low, high, *side);
        else
            AppendBox(points, low, high);
        emit(points, found.box->IsCollide);
    }
    if (found.triangle)
    {
        const glm::vec3 a = Vec(found.triangle->PointA) + origin, b = Vec(found.triangle->PointB) + origin,
                        c = Vec(found.triangle->PointC) + origin;
        points = {a, b, b, c, c, a};
        emit(points, found.triangle->IsCollide);
    }
    if (found.frustum)
    {
        const Frustum& f = *found.frustum;
        // The edge table relies on this order: A to D go round one face and E to H round the other
        // in step, so {1, 5} joins B to F.
        const glm::vec3 p[] = {Vec(f.PointA) + origin, Vec(f.PointB) + origin, Vec(f.PointC) + origin, Vec(f.PointD) + origin,
                               Vec(f.PointE) + origin, Vec(f.PointF) + origin, Vec(f.PointG) + origin, Vec(f.PointH) + origin};
        // The near face, the four edges to the far face, the far face.
        constexpr int edges[12][2] = {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {0, 4}, {1, 5}, {2, 6}, {3, 7}, {4, 5}, {5, 6}, {6, 7}, {7, 4}};
        for (const auto& edge : edges)
        {
            points.push_back(p[edge[0]]);
            points.push_back(p[edge[1]]);
        }
        emit(points, found.frustum->IsCollide);
    }
    if (found.ray)
    {
        constexpr f32 ray_length = 5.0f;
        // The start stays relative, since AppendArrow adds the origin to both ends of the shaft.
        AppendArrow(points, Vec(found.ray->StartPoint), Vec(found.ray->DirectionNormalised), ray_length, origin);
        emit(points, found.ray->IsCollide);
    }
    if (found.plane)
    {
        const corvane::Vector4f& stored = found.plane->PlanePoint;
        AppendPlane(points, {stored.x, stored.y, stored.z}, stored.w, origin);
        emit(points, found.plane->IsCollide);
    }
}
