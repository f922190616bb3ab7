/*
 * Checks curves built from control points, and the followers that travel along them. The first
 * tests call the spline and easing functions directly, with no world. The rest run in a fixture
 * world: they create path and follower entities tied by a shared PathID, call OnUpdate by hand and
 * read the components back. A follower's Distance is turned into a curve parameter through the
 * segment lengths kept in the w of the spline's points, and that parameter gives its position. The
 * frame time comes from the world's clock, so the expected distances depend on the dt set there.
 */
#include "components/dialogue.h"
#include "components/path.h"
#include "physics_world.h"
#include "renderer/debug_system.h"
#include "systems/path_system.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
    using namespace corvane;
    using test::V;

    Vector3f At(const Vector4f& p) { return {p.x, p.y, p.z}; }

    // The origin is added to each control point, as the path entity's position is in the fixture
    // tests.
    path::spline Curve(std::vector<Vector3f> points, Vector3f origin = {})
    {
        path route;
        route.Points = std::move(points);
        return route.BuildSpline(origin);
    }

    // Five points along x: two segments, from (1, 0, 0) to (3, 0, 0).
    path::spline FivePoints() { return Curve({V(0, 0, 0), V(1, 0, 0), V(2, 0, 0), V(3, 0, 0), V(4, 0, 0)}); }

    bool Finite(const Vector3f& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

    TEST(path_spline, PassesThroughItsControlPointsAtWholeParameters)
    {
        // The curve runs from the second point to the last but one; the outer two only shape its
        // ends. Parameter 0 is therefore (1, 2, 0) plus the origin, (11, 2, 0), and five points
        // give parameters 0 to 2. Values outside that range, such as 7.5 and -1, are held at the
        // nearer end.
        const path::spline curve = Curve({V(0, 0, 0), V(1, 2, 0), V(3, 1, 1), V(4, 4, 2), V(6, 0, 3)}, V(10, 0, 0));
        const struct
        {
            f32 t;
            Vector3f expected;
        } cases[] = {
            {0.0f, V(11, 2, 0)}, {1.0f, V(13, 1, 1)}, {2.0f, V(14, 4, 2)}, {7.5f, V(14, 4, 2)}, {-1.0f, V(11, 2, 0)},
        };
        for (const auto& c : cases)
        {
            const Vector4f p = path::GetSplinePoint(curve, c.t);
            EXPECT_NEAR(p.x, c.expected.x, 1e-5f) << c.t;
            EXPECT_NEAR(p.y, c.expected.y, 1e-5f) << c.t;
            EXPECT_NEAR(p.z, c.expected.z, 1e-5f) << c.t;
            // The stored points carry a segment length in w, which must not leak into a sampled
            // position.
            EXPECT_EQ(p.w, 0.0f);
        }
        // Three points are too few for a segment, so the result is the zero vector and not a point
        // near the controls.
        EXPECT_EQ(At(path::GetSplinePoint(Curve({V(1, 1, 1), V(2, 2, 2), V(3, 3, 3)}), 0.5f)), V(0, 0, 0));
    }

    TEST(path_spline, SegmentLengthsLeaveOutTheLastSampleStep)
    {
        const path::spline curve = FivePoints();
        // Evenly spaced points make a straight line at even speed: 19 steps of 0.05.
        EXPECT_NEAR(curve.points[0].w, 0.95f, 1e-4f);
        EXPECT_NEAR(curve.points[1].w, 0.95f, 1e-4f);
        // The last point ends the curve and starts no segment, so it has no length of its own.
        EXPECT_EQ(curve.points[2].w, 0.0f);
        EXPECT_NEAR(curve.total, 1.9f, 1e-4f);
    }

    TEST(path_spline, DistancesMapToParametersSegmentBySegment)
    {
        const path::spline curve = FivePoints();
        // Lengths are read from the curve, so the cases hold however it measures them. With 0.95
        // per segment, a distance of 0.475 is parameter 0.5 and 1.425 is 1.5; distances past
        // either end stay at 0 or 2.
        const f32 l0 = curve.points[0].w, l1 = curve.points[1].w;
        const struct
        {
            f32 distance;
            f32 t;
        } cases[] = {{0.0f, 0.0f}, {l0 / 2, 0.5f}, {l0, 1.0f}, {l0 + l1 / 2, 1.5f}, {l0 + l1, 2.0f}, {100.0f, 2.0f}, {-3.0f, 0.0f}};
        for (const auto& c : cases) EXPECT_NEAR(path::ParameterAt(curve, c.distance), c.t, 1e-5f) << c.distance;

        // Repeated points make segments of no length; they are stepped over, never divided by.
        const path::spline stalled = Curve({V(0, 0, 0), V(0, 0, 0), V(0, 0, 0), V(0, 0, 0), V(1, 0, 0), V(2, 0, 0)});
        for (const f32 d : {0.0f, 0.1f, 0.5f, 5.0f}) EXPECT_TRUE(std::isfinite(path::ParameterAt(stalled, d))) << d;
    }

    TEST(path_easing, SlowAtTheEndsFastestHalfWay)
    {
        // The argument is the share of the curve already travelled, and the result multiplies the
        // follower's speed.
        EXPECT_NEAR(path_system::SpeedFactor(0.0f), 0.9f, 1e-5f);
        EXPECT_NEAR(path_system::SpeedFactor(0.5f), 2.5f, 1e-5f);
        EXPECT_NEAR(path_system::SpeedFactor(1.0f), 0.9f, 1e-5f);
    }

    struct path_fixture : test::physics_world
    {
        path_fixture()
        {
            debug = world.system_manager.RegisterSystem<debug_system>(world, world.component_manager);
            system = world.system_manager.RegisterSystem<path_system>(world, world.component_manager);
            // Followers stand still while the system is paused, so tests of movement need this
            // call first.
            system->OnPause(false);
            world.frame_clock.dt = 0.1f;
        }

        // The id is what followers look up; the origin goes into the transform, which shifts the
        // whole curve.
        u32 Path(i32 id, std::vector<Vector3f> points, Vector3f origin = {})
        {
            const u32 index = Create<transform, path>();
            Get<transform>(index).Position = origin;
            Get<path>(index).Points = std::move(points);
            Get<path>(index).PathID = id;
            return index;
        }

        // T adds components that change how the follower is moved, such as offset or cinematic.
        template <typename... T>
        u32 Follower(i32 id, f32 distance, f32 speed)
        {
            const u32 index = Create<transform, name, path_follower, T...>();
            auto& follower = Get<path_follower>(index);
            follower.PathID = id;
            follower.Distance = distance;
            follower.TravelSpeed = speed;
            return index;
        }

        debug_system* debug = nullptr;
        path_system* system = nullptr;
    };

    TEST_F(path_fixture, AFollowerHalfWayAlongItsSecondSegmentStandsAtParameterOneAndAHalf)
    {
        Path(1, {V(0, 0, 0), V(1, 0, 0), V(2, 0, 0), V(3, 1, 0), V(4, 0, 0)});
        const path::spline curve = Curve({V(0, 0, 0), V(1, 0, 0), V(2, 0, 0), V(3, 1, 0), V(4, 0, 0)});
        // Speed 0 keeps Distance fixed, so the update shows only the mapping from distance to
        // position: all of the first segment and half of the second is parameter 1.5.
        const u32 walker = Follower(1, curve.points[0].w + curve.points[1].w / 2, 0.0f);
        system->OnUpdate();
        const Vector3f expected = At(path::GetSplinePoint(curve, 1.5f));
        EXPECT_NEAR(Get<transform>(walker).Position.x, expected.x, 1e-4f);
        EXPECT_NEAR(Get<transform>(walker).Position.y, expected.y, 1e-4f);
        EXPECT_GT(Get<transform>(walker).Position.y, 0.0f); // on the curve, not on a control point
    }

    TEST_F(path_fixture, SpeedEasesFromTheStartTowardHalfWay)
    {
        // At the start the factor is 0.9, so a frame of 0.1 s at speed 1 covers 0.09. Half way the
        // factor is 2.5 and the same frame covers 0.25.
        Path(1, {V(-1, 0, 0), V(0, 0, 0), V(10, 0, 0), V(20, 0, 0), V(21, 0, 0)});
        const u32 walker = Follower(1, 0.0f, 1.0f);
        system->OnUpdate();
        EXPECT_NEAR(Get<path_follower>(walker).Distance, 0.09f, 1e-5f);

        const f32 total = Curve({V(-1, 0, 0), V(0, 0, 0), V(10, 0, 0), V(20, 0, 0), V(21, 0, 0)}).total;
        Get<path_follower>(walker).Distance = total / 2;
        system->OnUpdate();
        EXPECT_NEAR(Get<path_follower>(walker).Distance, total / 2 + 0.25f, 1e-4f);
    }

    TEST_F(path_fixture, AtTheEndAFollowerStopsOrTurnsBack)
    {
        const struct
        {
            bool back_and_forth;
            bool reversed_after;
            bool moved_back;
        } cases[] = {{false, false, false}, {true, true, true}};
        Path(1, {V(0, 0, 0), V(1, 0, 0), V(2, 0, 0), V(3, 0, 0), V(4, 0, 0)});
        const f32 total = FivePoints().total;
        for (const auto& c : cases)
        {
            // Starting exactly at the total length makes the first update meet the end. One
            // follower stays there; the other sets Reversed and is already moving back within that
            // same update.
            const u32 walker = Follower(1, total, 1.0f);
            Get<path_follower>(walker).BackAndForth = c.back_and_forth;
            system->OnUpdate();
            const path_follower& follower = Get<path_follower>(walker);
            EXPECT_TRUE(follower.Arrived) << c.back_and_forth;
            EXPECT_EQ(follower.Reversed, c.reversed_after) << c.back_and_forth;
            EXPECT_EQ(follower.Distance < total, c.moved_back) << c.back_and_forth;
        }
    }

    TEST_F(path_fixture, AFollowerWithAnOffsetMovesByItsOffset)
    {
        // Four points are the fewest that make a curve, here one segment starting at (1, 5, 0).
        // The offset is that point less the transform's (1, 1, 1), which gives (0, 4, -1). The
        // exact match also shows that the position is taken before Distance advances.
        Path(2, {V(0, 0, 0), V(1, 0, 0), V(2, 0, 0), V(3, 0, 0)}, V(0, 5, 0));
        const u32 rider = Follower<offset>(2, 0.0f, 1.0f);
        Get<transform>(rider).Position = V(1, 1, 1);
        system->OnUpdate();
        EXPECT_EQ(Get<transform>(rider).Position, V(1, 1, 1));
        EXPECT_EQ(Get<offset>(rider).PositionOffset, V(0, 4, -1));
    }

    TEST_F(path_fixture, ShortOrMissingPathsLeaveFollowersInPlaceWithoutNaN)
    {
        Path(3, {V(0, 0, 0), V(1, 0, 0), V(2, 0, 0)});
        Path(4, {V(5, 5, 5), V(5, 5, 5), V(5, 5, 5), V(5, 5, 5)}); // a curve of no length
        const u32 short_path = Follower(3, 0.0f, 1.0f);
        const u32 missing = Follower(9, 0.0f, 1.0f);
        const u32 still = Follower(4, 0.0f, 1.0f);
        // On a curve of no length the start is also the end, so turning back is tried with a total
        // of zero.
        Get<path_follower>(still).BackAndForth = true;
        for (const u32 walker : {short_path, missing}) Get<transform>(walker).Position = V(7, 7, 7);
        // Several frames, because a NaN written to Distance in one would be read again in the
        // next.
        for (int frame = 0; frame < 3; ++frame) system->OnUpdate();

        EXPECT_EQ(Get<transform>(short_path).Position, V(7, 7, 7));
        EXPECT_TRUE(Get<path_follower>(short_path).Arrived); // whoever waits for it is not kept waiting
        EXPECT_EQ(Get<transform>(missing).Position, V(7, 7, 7));
        EXPECT_TRUE(Finite(Get<transform>(still).Position));
        EXPECT_TRUE(std::isfinite(Get<path_follower>(still).Distance));
    }

    TEST_F(path_fixture, FollowersWaitForTheFirstUnpauseAndForTheirOwnPause)
    {
        Path(1, {V(0, 0, 0), V(1, 0, 0), V(2, 0, 0), V(3, 0, 0), V(4, 0, 0)});
        const u32 walker = Follower(1, 0.0f, 1.0f);
        system->OnPause(true);
        system->OnUpdate();
        EXPECT_EQ(Get<path_follower>(walker).Distance, 0.0f);
        system->OnPause(false);
        // PauseTravel holds this follower alone, even with the system running.
        Get<path_follower>(walker).PauseTravel = true;
        system->OnUpdate();
        EXPECT_EQ(Get<path_follower>(walker).Distance, 0.0f);
        Get<path_follower>(walker).PauseTravel = false;
        system->OnUpdate();
        EXPECT_GT(Get<path_follower>(walker).Distance, 0.0f);
    }

    TEST_F(path_fixture, DebugDrawingShowsPathsAndFollowerTies)
    {
        Path(1, {V(0, 0, 0), V(1, 0, 0), V(2, 0, 0), V(3, 0, 0), V(4, 0, 0)});
        Follower(1, 0.5f, 1.0f);
        system->OnUpdate();
        EXPECT_TRUE(debug->lines[0].empty());
        EXPECT_TRUE(debug->lines[1].empty());
        // The flag is read on each update, so drawing begins without registering the system again.
        debug->draw_colliders = true;
        system->OnUpdate();
        EXPECT_FALSE(debug->lines[0].empty()); // the curve
        EXPECT_FALSE(debug->lines[1].empty()); // markers and the tie
    }

    TEST_F(path_fixture, ACutSceneCameraHoldsOnEachPointThenStops)
    {
        // Control points 1, 2 and 3 at x = 0, 10, 20.
        Path(5, {V(-10, 0, 0), V(0, 0, 0), V(10, 0, 0), V(20, 0, 0), V(30, 0, 0)});
        const u32 ride = Follower<cinematic>(5, 0.0f, 0.0f);
        // The second number of each pair is the hold in seconds. TravelSpeed is 0, so the ride's
        // movement does not depend on it.
        Get<cinematic>(ride).CinematicInfos = {{2.0f, 1.0f}, {3.0f, 0.5f}};
        world.frame_clock.dt = 0.0625f; // exact in binary: the holds end on a known frame
        const auto step = [&](int frames) {
            for (int i = 0; i < frames; ++i) system->OnUpdate();
        };

        step(2); // one frame of movement, then the hold begins on point 1
        EXPECT_TRUE(Get<cinematic>(ride).OnHold);
        EXPECT_NEAR(Get<transform>(ride).Position.x, 0.0f, 1e-4f);
        // One second at 0.0625 s a frame is 16 frames; the hold still stands after them and ends
        // on the next, which moves Index on to 1.
        step(16); // a second on hold
        EXPECT_TRUE(Get<cinematic>(ride).OnHold);
        step(1);
        EXPECT_FALSE(Get<cinematic>(ride).OnHold);
        EXPECT_EQ(Get<cinematic>(ride).Index, 1);

        // The limit of 400 frames, 25 seconds, keeps a ride that never holds from looping forever;
        // the assertion then ends the test.
        for (int frames = 0; frames < 400 && !Get<cinematic>(ride).OnHold; ++frames) step(1);
        ASSERT_TRUE(Get<cinematic>(ride).OnHold);
        EXPECT_NEAR(Get<transform>(ride).Position.x, 10.0f, 1e-3f);
        // Half a second is 8 frames, and the ninth ends the hold.
        step(9); // past half a second
        EXPECT_EQ(Get<cinematic>(ride).Index, 2);
        // Both entries are used up, so the camera stays at x = 10, short of the curve's end at 20,
        // and Arrived remains false.
        step(100);
        EXPECT_NEAR(Get<transform>(ride).Position.x, 10.0f, 1e-3f);
        EXPECT_FALSE(Get<path_follower>(ride).Arrived);
    }
}
