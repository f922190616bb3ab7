// Collider outlines and paths as line lists, checked against hand-worked geometry.
#include "renderer/debug_system.h"

#include "components/hierarchy.h"
#include "ecs/coordinator.h"

#include <gtest/gtest.h>
#include <glm/geometric.hpp>

#include <cmath>
#include <memory>

namespace
{
    using corvane::Vector3f;

    ::testing::AssertionResult Near(glm::vec3 actual, glm::vec3 expected, float tolerance = 1e-4f)
    {
        // The tolerance bounds the straight-line distance between the two points, not each
        // component. A NaN component makes the comparison false, so it counts as a failure.
        if (glm::length(actual - expected) <= tolerance) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "(" << actual.x << ", " << actual.y << ", " << actual.z << ") is not (" << expected.x << ", "
                                             << expected.y << ", " << expected.z << ")";
    }

    // Each test gets a fresh fixture, so both line lists start empty and nothing carries over
    // between tests. Points come in pairs: entries 2k and 2k+1 are the two ends of segment k.
    struct debug_lines : ::testing::Test
    {
        // With this switch off, DrawColliders adds no lines and leaves the collide flags alone, so
        // the geometry tests need it on.
        debug_lines() { drawing.draw_colliders = true; }

        transform At(Vector3f position, Vector3f offset = {})
        {
            transform place;
            place.Position = position;
            place.Offset = offset;
            return place;
        }

        // Must stay declared above `drawing`, which is constructed from *world. Members are built
        // in declaration order and destroyed in reverse, so the world also outlives the system.
        std::unique_ptr<corvane::coordinator::instance> world = std::make_unique<corvane::coordinator::instance>();
        debug_system drawing{*world};
    };

    TEST_F(debug_lines, CollidingBoxIsHighlightedAtItsWorldPlaceAndItsFlagCleared)
    {
        boundingbox box;
        // The sides differ (9, 18 and 27), so an outline with two axes swapped would miss the
        // expected corners.
        box.MinPoint = {1, 2, 3};
        box.MaxPoint = {10, 20, 30};
        box.IsCollide = true;
        drawing.DrawColliders(At({100, 200, 300}, {0.5f, 0.25f, 0.125f}), {.box = &box});

        // List 0 takes shapes that do not collide and list 1 those that do; the flag is read
        // before it is cleared.
        EXPECT_TRUE(drawing.lines[0].empty());
        ASSERT_EQ(drawing.lines[1].size(), 24u);
        // World corner is position plus offset plus local corner: 100 + 0.5 + 1 = 101.5 in x. The
        // first edge then runs along y, from 200 + 0.25 + 2 = 202.25 to 200 + 0.25 + 20 = 220.25.
        EXPECT_TRUE(Near(drawing.lines[1][0], {101.5f, 202.25f, 303.125f}));
        EXPECT_TRUE(Near(drawing.lines[1][1], {101.5f, 220.25f, 303.125f}));
        // The last edge runs along z at the top far corner.
        EXPECT_TRUE(Near(drawing.lines[1][22], {110.5f, 220.25f, 303.125f}));
        EXPECT_TRUE(Near(drawing.lines[1][23], {110.5f, 220.25f, 330.125f}));
        EXPECT_FALSE(box.IsCollide);
    }

    TEST_F(debug_lines, SlopeDrawsAWedgeOnlyWhenExactlyOneSideIsSet)
    {
        struct slope_case
        {
            slope ramp;
            std::size_t points;
        };
        // No side set, or two at once, falls back to the full box of 12 edges, 24 points. A single
        // side gives a wedge of 8 segments, 16 points.
        const slope_case cases[] = {
            {{.North = true, .East = true}, 24},
            {{}, 24},
            {{.North = true}, 16},
            {{.South = true}, 16},
            {{.East = true}, 16},
            {{.West = true}, 16},
        };
        for (const slope_case& each : cases)
        {
            boundingbox box;
            box.MinPoint = {0, 0, 0};
            box.MaxPoint = {1, 1, 1};
            // DrawColliders appends, so without this the second case would count 48 points instead
            // of 24.
            drawing.lines[0].clear();
            drawing.DrawColliders(At({}), {.box = &box, .ramp = &each.ramp});
            EXPECT_EQ(drawing.lines[0].size(), each.points);
        }
    }

    TEST_F(debug_lines, NorthWedgeRisesFromTheLowFrontEdgeToTheHighBackEdge)
    {
        boundingbox box;
        box.MinPoint = {0, 0, 0};
        box.MaxPoint = {2, 3, 4};
        const slope north{.North = true};
        drawing.DrawColliders(At({}), {.box = &box, .ramp = &north});
        const auto& points = drawing.lines[0];
        ASSERT_EQ(points.size(), 16u);
        // The slanted edge of the x = 0 side, then the top edge across the back.
        EXPECT_TRUE(Near(points[4], {0, 0, 0}));
        EXPECT_TRUE(Near(points[5], {0, 3, 4}));
        EXPECT_TRUE(Near(points[12], {0, 3, 4}));
        EXPECT_TRUE(Near(points[13], {2, 3, 4}));
    }

    TEST_F(debug_lines, RayIsAnArrowOfLengthFiveWithAConeAtItsTip)
    {
        Ray ray;
        ray.StartPoint = {1, 2, 3};
        ray.DirectionNormalised = {0, 1, 0};
        drawing.DrawColliders(At({}), {.ray = &ray});
        const auto& points = drawing.lines[0];
        // Two points are the shaft and the other 120 the cone, which alternates a rim segment with
        // a spoke to the tip.
        ASSERT_EQ(points.size(), 122u);
        EXPECT_TRUE(Near(points[0], {1, 2, 3}));
        EXPECT_TRUE(Near(points[1], {1, 7, 3}));
        // Rim segment 0, then the spoke from the same rim point to the tip.
        EXPECT_TRUE(Near(points[2], {0.75f, 6.5f, 3}));
        EXPECT_TRUE(Near(points[4], {0.75f, 6.5f, 3}));
        EXPECT_TRUE(Near(points[5], {1, 7, 3}));
        // Starts at 2 to skip the shaft. Each cone point must be either on the rim circle or at
        // the tip, whatever its order around the circle.
        for (std::size_t i = 2; i < points.size(); ++i)
        {
            const glm::vec3 p = points[i];
            const bool on_rim = std::fabs(p.y - 6.5f) < 1e-4f && std::fabs(glm::length(glm::vec2(p.x - 1, p.z - 3)) - 0.25f) < 1e-4f;
            EXPECT_TRUE(on_rim || Near(p, {1, 7, 3})) << "point " << i;
        }
    }

    TEST_F(debug_lines, RayShaftScalesWithTheStoredDirectionButItsConeDoesNot)
    {
        Ray ray;
        ray.DirectionNormalised = {0, 2, 0};
        drawing.DrawColliders(At({}), {.ray = &ray});
        const auto& points = drawing.lines[0];
        // The direction is used as stored, without normalising: 5 * 2 = 10. The rim stays 0.5
        // behind the tip, at 9.5; a cone scaled with the direction would put it at 9.
        EXPECT_TRUE(Near(points[1], {0, 10, 0}));
        EXPECT_NEAR(points[2].y, 9.5f, 1e-5f);
    }

    TEST_F(debug_lines, PlaneIsASquareAroundItsPointWithItsNormalAsAnArrow)
    {
        Plane plane;
        // The first three values are the normal and the fourth the distance along it, so the
        // square is centred at y = 200 + 2 = 202.
        plane.PlanePoint = {0, 1, 0, 2};
        plane.IsCollide = true;
        drawing.DrawColliders(At({100, 200, 300}), {.plane = &plane});
        const auto& points = drawing.lines[1];
        // Four sides of the square give 8 points, and the normal's arrow has the same 122 as a
        // ray. Its shaft is only 1 long, from 202 to 203.
        ASSERT_EQ(points.size(), 8u + 122u);
        EXPECT_TRUE(Near(points[0], {95, 202, 305}));
        EXPECT_TRUE(Near(points[2], {95, 202, 295}));
        EXPECT_TRUE(Near(points[4], {105, 202, 295}));
        EXPECT_TRUE(Near(points[6], {105, 202, 305}));
        EXPECT_TRUE(Near(points[8], {100, 202, 300}));
        EXPECT_TRUE(Near(points[9], {100, 203, 300}));
        EXPECT_FALSE(plane.IsCollide);
    }

    TEST_F(debug_lines, EveryShapeGoesToTheListItsFlagPicksInDrawingOrder)
    {
        sphere ball{.Radius = 2.0f, .IsCollide = false};
        LineSegment segment;
        segment.StartPoint = {0, 0, 0};
        segment.EndPoint = {1, 0, 0};
        segment.IsCollide = true;
        Triangle triangle;
        triangle.PointA = {0, 0, 0};
        triangle.PointB = {1, 0, 0};
        triangle.PointC = {0, 1, 0};
        Frustum frustum;
        frustum.IsCollide = true;
        drawing.DrawColliders(At({5, 0, 0}), {.ball = &ball, .segment = &segment, .triangle = &triangle, .frustum = &frustum});

        // The sphere's 112 points and the triangle's 6 share the normal list; the segment's 2 and
        // the frustum's 24 share the colliding one. The sphere and the segment come first in their
        // lists, which the index 0 checks below rely on.
        EXPECT_EQ(drawing.lines[0].size(), 112u + 6u);
        EXPECT_EQ(drawing.lines[1].size(), 2u + 24u);
        EXPECT_TRUE(Near(drawing.lines[1][0], {5, 0, 0}));
        EXPECT_TRUE(Near(drawing.lines[1][1], {6, 0, 0}));
        EXPECT_TRUE(Near(drawing.lines[0][0], {5, 2, 0})); // the sphere's first ring starts at its top
        EXPECT_FALSE(segment.IsCollide);
        EXPECT_FALSE(frustum.IsCollide);
    }

    TEST_F(debug_lines, NothingIsDrawnAndNoFlagClearedWhileDrawingIsOff)
    {
        drawing.draw_colliders = false;
        boundingbox box;
        box.IsCollide = true;
        sphere ball{.Radius = 1.0f, .IsCollide = true};
        drawing.DrawColliders(At({}), {.box = &box, .ball = &ball});
        EXPECT_TRUE(drawing.lines[0].empty());
        EXPECT_TRUE(drawing.lines[1].empty());
        // Clearing a flag is part of drawing the shape, so a skipped draw must leave it set.
        EXPECT_TRUE(box.IsCollide);
        EXPECT_TRUE(ball.IsCollide);
    }

    TEST_F(debug_lines, PathGetsMarkersAndACurveThatStopsShortOfItsLastParameter)
    {
        // Records each parameter the curve is evaluated at, in call order, so the first and last
        // can be checked.
        std::vector<float> asked;
        const auto curve = [&asked](float t) {
            asked.push_back(t);
            return glm::vec3(t, 0, 0);
        };
        drawing.DrawPath({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}}, curve);
        // Each control point gets a marker of 112 points, the same count as a sphere outline, in
        // the list that colliding shapes use.
        EXPECT_EQ(drawing.lines[1].size(), 4u * 112u);
        // 38 points are 19 segments, which fits 20 samples spaced 0.05 apart from 0 to 0.95. The
        // last is compared with a tolerance because repeated float steps may not land exactly on
        // 0.95.
        ASSERT_EQ(drawing.lines[0].size(), 38u);
        EXPECT_FLOAT_EQ(asked.front(), 0.0f);
        EXPECT_NEAR(asked.back(), 0.95f, 1e-5f);

        drawing.lines[0].clear();
        drawing.lines[1].clear();
        // Three control points still get their markers, but no curve is drawn through them.
        drawing.DrawPath({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}, curve);
        EXPECT_EQ(drawing.lines[1].size(), 3u * 112u);
        EXPECT_TRUE(drawing.lines[0].empty());
    }

    TEST_F(debug_lines, AddedLinesAreTakenOverAndTheFrameEndEmptiesBothLists)
    {
        std::vector<glm::vec3> points{{0, 0, 0}, {1, 1, 1}};
        drawing.AddLines(points, debug_system::normal_lines);
        // AddLines leaves the caller's vector empty, so a caller must not expect to reuse its
        // points afterwards.
        EXPECT_TRUE(points.empty());
        ASSERT_EQ(drawing.lines[0].size(), 2u);
        // Puts a point in the second list too, so that the frame end has something to empty in
        // both.
        drawing.lines[1].push_back({});
        drawing.OnFrameEnd();
        EXPECT_TRUE(drawing.lines[0].empty());
        EXPECT_TRUE(drawing.lines[1].empty());
    }

    // The update finds every entity with a shape, prefab definitions aside.
    TEST(debug_system_update, OutlinesTheShapesOfLiveEntitiesOnly)
    {
        using namespace corvane;
        auto world = std::make_unique<coordinator::instance>();
        world->component_manager.RegisterComponents();
        world->archetype_manager.ThreadFreeList();
        auto* drawing = world->system_manager.RegisterSystem<debug_system>(*world, world->component_manager);
        ASSERT_NE(drawing, nullptr);
        drawing->draw_colliders = true;

        // Puts the entity component at the front of every list, so callers name only the others.
        // The check inside is EXPECT because gtest's ASSERT macros return without a value, which a
        // lambda returning an entity cannot do.
        const auto spawn = [&](std::vector<const component::info*> infos) {
            infos.insert(infos.begin(), &component::info_v<component::entity>);
            archetype::instance* archetype = world->archetype_manager.GetOrCreateArchetype(infos);
            EXPECT_NE(archetype, nullptr);
            return archetype->CreateEntity();
        };
        spawn({&component::info_v<transform>, &component::info_v<boundingbox>});
        spawn({&component::info_v<transform>, &component::info_v<sphere>, &component::info_v<::prefab>});
        spawn({&component::info_v<transform>});

        drawing->OnUpdate();
        // Exactly 24 means only the box was outlined: the prefab's sphere would have added its 112
        // points, and the entity with just a transform has no shape.
        EXPECT_EQ(drawing->lines[0].size(), 24u);
        EXPECT_TRUE(drawing->lines[1].empty());
    }
}
