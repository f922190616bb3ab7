#include "components/rendering.h"
#include "physics_world.h"
#include "platform/child_process.h"
#include "systems/camera_system.h"
#include "systems/player_camera_system.h"

#include <glm/glm.hpp>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <ostream>
#include <span>

namespace
{
    using namespace corvane;
    using test::V;

    constexpr f32 frame = 0.1f;
    constexpr f32 max_radius = 10.0f;
    constexpr f32 min_radius = 2.0f;
    constexpr f32 clearance = player_camera_system::wall_clearance;
    constexpr f32 nan = std::numeric_limits<f32>::quiet_NaN();
    constexpr f32 inf = std::numeric_limits<f32>::infinity();

    // A player at the origin whose camera the camera system has put 10 along +z, looking back
    // at it: the rays run toward +z.
    struct player_camera_fixture : test::physics_world
    {
        player_camera_fixture()
        {
            system = world.system_manager.RegisterSystem<player_camera_system>(world, world.component_manager);
            world.frame_clock.dt = frame;
            player = Create<transform, player_controller, camera, mesh, boundingbox>();
            Shape(player, V(0, 0, 0), V(0.5f, 1.0f, 0.5f)); // a unit's box: 1 wide, 2 high
            camera& view = View();
            view.Eye = V(0, 0, 10);
            view.MaxRadius = max_radius;
            view.MinRadius = min_radius;
            view.Radius = 8.0f;
            view.ZoomRate = 1.0f;
        }

        camera& View() { return Get<camera>(player); }

        // A wide wall across the view whose near face is `distance` behind the player.
        u32 WallAt(f32 distance)
        {
            const f32 half_thickness = 0.2f;
            return Box(V(0, 0, distance + half_thickness), V(20, 20, half_thickness));
        }

        void Frames(int count)
        {
            for (int i = 0; i < count; ++i) system->OnUpdate();
        }

        player_camera_system* system = nullptr;
        u32 player = 0;
    };

    // A wall nearer than the eye brings the camera in front of it in the same frame: the eye
    // is placed again with the new radius, so this frame's picture is not taken from behind
    // the wall. It rests short of the wall, not on it, and does not tremble there.
    TEST_F(player_camera_fixture, AWallNearerThanTheEyeBringsTheCameraInFrontOfItAtOnce)
    {
        WallAt(5.0f);
        Frames(1);
        EXPECT_FLOAT_EQ(View().Radius, 5.0f - clearance);
        EXPECT_FLOAT_EQ(View().Eye.z, 5.0f - clearance) << "the eye stays behind the wall until the next frame";
        Frames(20);
        EXPECT_FLOAT_EQ(View().Radius, 5.0f - clearance);
    }

    // The two side rays pass about 16 degrees either side of the line to the eye: a post
    // straight on that line is found only by the ray along the line itself.
    TEST_F(player_camera_fixture, APostStraightBetweenThePlayerAndTheEyePullsTheCameraIn)
    {
        Box(V(0, 0, 5.0f), V(0.3f, 0.3f, 0.3f));
        Frames(1);
        EXPECT_FLOAT_EQ(View().Radius, 4.7f - clearance);
    }

    TEST_F(player_camera_fixture, TheNearestHitOfAnyRayWins)
    {
        const f32 c = std::cos(player_camera_system::side_ray_turn);
        const f32 s = std::sin(player_camera_system::side_ray_turn);
        // The first side ray runs along (s, 0, c) x 10: a small box on it 4 out, a wall 7 out.
        WallAt(7.0f);
        Box(V(4.0f * s, 0, 4.0f * c), V(0.1f, 0.1f, 0.1f));
        const std::optional<f32> hit = system->NearestHit(player, Get<transform>(player).Position, View());
        ASSERT_TRUE(hit);
        EXPECT_NEAR(*hit * max_radius, 3.9f, 0.05f);
    }

    // The rays go on past their ends: a wall beyond the camera's reach still counts as a hit,
    // and its goal is the maximum.
    TEST_F(player_camera_fixture, AFarWallEasesTheCameraOutToItsMaximum)
    {
        View().Radius = 6.0f;
        WallAt(30.0f);
        Frames(100);
        EXPECT_FLOAT_EQ(View().Radius, max_radius);
    }

    // Rays that meet nothing (over the low walls of a room open to the sky) leave the way
    // open: a camera pulled in by a crate eases back out once the crate is behind it, rather
    // than staying at the unit's back.
    TEST_F(player_camera_fixture, NothingInTheWayEasesTheCameraOutToItsMaximum)
    {
        const struct
        {
            const char* what;
            bool box_around_the_player;
        } cases[] = {{"nothing in the way", false}, {"only a box around the player", true}};
        for (const auto& c : cases)
        {
            View().Radius = min_radius;
            if (c.box_around_the_player) Box(V(0, 0, 0), V(1, 1, 1));
            Frames(1);
            EXPECT_FLOAT_EQ(View().Radius, min_radius + frame) << c.what;
            Frames(100);
            EXPECT_FLOAT_EQ(View().Radius, max_radius) << c.what;
        }
    }

    TEST_F(player_camera_fixture, ANoHitWithNoReachLeavesANumber)
    {
        View().MaxRadius = 0.0f;
        View().MinRadius = 0.0f;
        Frames(3);
        EXPECT_TRUE(std::isfinite(View().Radius));
        EXPECT_FLOAT_EQ(View().Radius, 0.0f) << "it comes in to a reach of none";
        EXPECT_TRUE(std::isfinite(View().Eye.z)) << "and the eye placed there is a number";
    }

    TEST_F(player_camera_fixture, TriggerVolumesAndThePlayersOwnBoxDoNotCount)
    {
        Box<bounding_volume>(V(0, 0, 5.2f), V(20, 20, 0.2f));
        Frames(5);
        EXPECT_GE(View().Radius, 8.0f) << "nothing pulls the camera in";
    }

    // The angles are the player's: the system moves only the radius.
    TEST_F(player_camera_fixture, TheAnglesAreLeftAlone)
    {
        WallAt(3.0f);
        camera& view = View();
        view.Theta = 20.0f; // outside the angles the player may turn to
        view.MinTheta = 55.0f;
        view.MaxTheta = 95.0f;
        view.Azimuth = 123.0f;
        Frames(10);
        EXPECT_LT(view.Radius, 8.0f);
        EXPECT_FLOAT_EQ(view.Theta, 20.0f);
        EXPECT_FLOAT_EQ(view.Azimuth, 123.0f);
    }

    TEST_F(player_camera_fixture, OnlyTheControlledPlayersActiveThirdPersonCameraMoves)
    {
        WallAt(5.0f);
        const struct
        {
            const char* what;
            bool active;
            bool first_person;
            bool camera_on;
        } cases[] = {
            {"a player not under control", false, false, true},
            {"a player aiming in first person", true, true, true},
            {"an inactive camera", true, false, false},
        };
        for (const auto& c : cases)
        {
            Get<player_controller>(player).PlayerActiveStatus = c.active;
            Get<player_controller>(player).PlayerFPSStatus = c.first_person;
            View().Active = c.camera_on;
            Frames(3);
            EXPECT_FLOAT_EQ(View().Radius, 8.0f) << c.what;
        }
    }

    TEST_F(player_camera_fixture, NothingMovesWhilePausedOrWithTheEyeOnThePlayer)
    {
        WallAt(5.0f);
        system->OnPause(true);
        Frames(3);
        EXPECT_FLOAT_EQ(View().Radius, 8.0f) << "paused";
        system->OnPause(false);
        View().Eye = V(0, 0, 0);
        Frames(3);
        EXPECT_FLOAT_EQ(View().Radius, 8.0f) << "no direction to probe";
        EXPECT_TRUE(std::isfinite(View().Radius));
    }

    // One frame of easing, 0.1 a step, with the limits 2 and 10, toward a hit that leaves the
    // eye the room `goal` (the hit lies the clearance beyond it): in at once, out a step at a
    // time.
    TEST(player_camera_ease, ComesInAtOnceStepsOutAndStopsOnTheGoal)
    {
        const struct
        {
            const char* what;
            f32 radius;
            f32 goal;
            f32 expected;
        } cases[] = {
            {"comes in to a near wall at once", 8.0f, 5.0f, 5.0f},
            {"grows toward a far hit", 5.0f, 8.0f, 5.1f},
            {"comes in to a goal however little inside it", 5.01f, 5.0f, 5.0f},
            {"rests within the settle distance, short of the goal", 4.99f, 5.0f, 4.99f},
            {"a step past the goal stops on it, growing", 4.95f, 5.0f, 5.0f},
            {"grows onto the maximum and no further", 9.95f, 30.0f, 10.0f},
            {"comes in onto the minimum and no further", 8.0f, -clearance, 2.0f},
            {"the goal is held at the minimum", 3.0f, 0.5f, 2.0f},
            {"a radius that is no number comes to the goal at once", nan, 5.0f, 5.0f},
            {"so does an infinite one", inf, 5.0f, 5.0f},
            {"and a negative infinite one", -inf, 5.0f, 5.0f},
        };
        for (const auto& c : cases)
        {
            camera view;
            view.MaxRadius = max_radius;
            view.MinRadius = min_radius;
            view.Radius = c.radius;
            player_camera_system::EaseRadius(view, (c.goal + clearance) / max_radius, 0.1f);
            EXPECT_FLOAT_EQ(view.Radius, c.expected) << c.what;
        }
    }

    // At a few frames a second a step is wider than the settle distance: the radius comes to
    // rest on its goal instead of swinging about it.
    TEST_F(player_camera_fixture, AtSlowFramesTheRadiusComesToRest)
    {
        world.frame_clock.dt = 0.8f; // from 2, steps of 0.8 would pass the goal 4.3 between 4.0 and 4.8
        View().Radius = min_radius;
        WallAt(5.0f);
        Frames(10);
        const f32 settled = View().Radius;
        EXPECT_NEAR(settled, 5.0f - clearance, 1e-4f) << "on the goal, not one step either side of it";
        Frames(3);
        EXPECT_FLOAT_EQ(View().Radius, settled);
    }

    // With no room behind the unit, and none above it either, the eye comes against its own
    // box, where the near plane would cut into the model or the model would fill the picture:
    // the unit is hidden, as while it aims, and shown again once the eye is clear. Under open
    // sky the camera rises over the wall instead and the unit stays shown. Only the controlled
    // unit's camera hides it; an aiming unit's look is the aim's to set.
    struct hiding_case
    {
        const char* what;
        f32 wall; // the near face of a wall behind the unit (0: none)
        bool roofed; // a ceiling on the unit's head: no line up has room
        bool controlled;
        bool aiming;
        bool shown_before;
        bool shown;
    };

    class player_camera_hiding : public player_camera_fixture, public ::testing::WithParamInterface<hiding_case>
    {
    };

    TEST_P(player_camera_hiding, TheUnitIsHiddenWhileTheEyeStandsAgainstIt)
    {
        const hiding_case& c = GetParam();
        View().MinRadius = 0.5f;
        View().Target = V(0, 0.4f, 0);
        if (c.wall > 0.0f) WallAt(c.wall);
        if (c.roofed) Box(V(0, 1.5f, 0), V(20, 0.5f, 20));
        Get<player_controller>(player).PlayerActiveStatus = c.controlled;
        Get<player_controller>(player).PlayerFPSStatus = c.aiming;
        Get<mesh>(player).Active = c.shown_before;
        Frames(1);
        EXPECT_EQ(Get<mesh>(player).Active, c.shown) << "eye at z " << View().Eye.z;
    }

    INSTANTIATE_TEST_SUITE_P(Cases, player_camera_hiding,
                             ::testing::Values(hiding_case{"backed against a wall", 0.55f, true, true, false, true, false},
                                               hiding_case{"a wall 2.0 behind leaves the eye 0.1 within the clearance", 2.0f, true, true, false, true, false},
                                               hiding_case{"a wall 2.2 behind leaves the eye 0.1 clear", 2.2f, true, true, false, false, true},
                                               hiding_case{"nothing behind", 0.0f, true, true, false, false, true},
                                               hiding_case{"backed against a wall under open sky", 0.55f, false, true, false, false, true},
                                               hiding_case{"a wall 2.0 behind under open sky", 2.0f, false, true, false, false, true},
                                               hiding_case{"not under control", 0.55f, true, false, false, false, true},
                                               hiding_case{"aiming, hidden", 0.55f, true, true, true, false, false},
                                               hiding_case{"aiming, not yet hidden", 0.55f, true, true, true, true, true}),
                             [](const auto& info) { return "Case" + std::to_string(info.index); });

    // The camera system's orbit, then this system, as in a game frame, around a unit standing
    // on a floor (its box reaches 1 below its middle) with the camera target above its middle.
    struct player_camera_game_fixture : player_camera_fixture
    {
        static constexpr f32 floor = -1.0f;

        player_camera_game_fixture()
        {
            camera& view = View();
            view.MinRadius = 0.5f;
            view.ZoomRate = 4.0f;
            view.CameraOffset = V(0, 0.4f, 0);
        }

        void GameFrames(int count)
        {
            for (int i = 0; i < count; ++i)
            {
                camera_system::OrbitEntity(View(), Get<transform>(player).Position);
                system->OnUpdate();
            }
        }

        // A wide wall `height` high whose near face is `distance` behind the unit.
        u32 WallBehind(f32 distance, f32 height) { return Box(V(0, floor + height * 0.5f, distance + 0.2f), V(20, height * 0.5f, 0.2f)); }

        // The polar angle, in degrees, of the eye about the orbit's target.
        f32 EyeTheta()
        {
            const camera& view = View();
            const glm::vec3 from(view.Eye.x - view.Target.x, view.Eye.y - view.Target.y, view.Eye.z - view.Target.z);
            return std::acos(from.y / glm::length(from)) / camera_system::degrees_to_radians;
        }

        // Whether nothing lies between the eye and the point `up` above the unit's middle.
        bool SightClear(f32 up = 0.0f)
        {
            const u32 excluded[] = {player};
            aabb_tree::ray_filter filter{.candidate = {}, .best = {}, .excluded = std::span<const u32>(excluded), .allow_bounding_volume = false};
            const Vector3f middle = Get<transform>(player).Position;
            world.tree.RayQuery({V(middle.x, middle.y + up, middle.z), View().Eye}, filter);
            return filter.best.entity == aabb_tree::null_node || filter.best.distance >= 1.0f;
        }
    };

    // The unit backed against a wall with open sky above: where the player's line leaves no
    // room to see the unit the camera rises over the wall, looking down on the unit from the
    // first line up that has room, with the player's "Theta" kept; walked away from the wall it
    // comes back down to the player's line. A wall with room in front keeps the player's line.
    struct rise_case
    {
        const char* what;
        f32 wall;   // the near face of a wall behind the unit
        f32 height; // the wall's top above the floor the unit stands on
        bool rises;
    };

    class player_camera_rise : public player_camera_game_fixture, public ::testing::WithParamInterface<rise_case>
    {
    };

    TEST_P(player_camera_rise, BackedAgainstAWallTheCameraRisesOverItAndComesBackDown)
    {
        const rise_case& c = GetParam();
        constexpr f32 players_theta = 65.0f;
        camera& view = View();
        view.Theta = players_theta;
        WallBehind(c.wall, c.height);

        GameFrames(30);
        EXPECT_FLOAT_EQ(view.Theta, players_theta) << "the player's angle is kept";
        EXPECT_TRUE(Get<mesh>(player).Active) << "the unit is drawn";
        EXPECT_TRUE(SightClear()) << "the eye sees the unit's middle";
        EXPECT_FALSE(player_camera_system::EyeAgainstUnit(view.Eye, Get<transform>(player), Get<boundingbox>(player)));
        if (c.rises)
        {
            EXPECT_LT(EyeTheta(), players_theta - 1.0f) << "the camera looks down more steeply";
            EXPECT_TRUE(SightClear(-0.9f)) << "the eye sees the unit's feet";
            EXPECT_TRUE(view.Eye.z < c.wall || view.Eye.y > floor + c.height) << "the eye at y " << view.Eye.y << ", z " << view.Eye.z << " is in the wall";
        }
        else
            EXPECT_NEAR(EyeTheta(), players_theta, 0.01f);

        Get<transform>(player).Position = V(0, 0, -15.0f); // walked away from the wall, out of the rays' reach
        GameFrames(30);
        EXPECT_NEAR(EyeTheta(), players_theta, 0.01f) << "back on the player's line";
        EXPECT_FLOAT_EQ(view.Radius, max_radius);
    }

    INSTANTIATE_TEST_SUITE_P(Walls, player_camera_rise,
                             ::testing::Values(rise_case{"a wall as high as the unit, 0.55 behind", 0.55f, 2.0f, true},
                                               rise_case{"a wall three times as high, 0.55 behind", 0.55f, 6.0f, true},
                                               rise_case{"a wall 1.2 behind, twice as high as the unit", 1.2f, 4.0f, true},
                                               rise_case{"a wall with no top in reach, 0.55 behind", 0.55f, 40.0f, true},
                                               rise_case{"a wall 4 behind leaves room on the player's line", 4.0f, 6.0f, false}),
                             [](const auto& info) { return "Case" + std::to_string(info.index); });

    bool Finite(const Vector3f& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

    // Whether `point` lies within the entity's box.
    bool Within(const Vector3f& point, const transform& place, const boundingbox& box)
    {
        const Vector3f o{place.Position.x + place.Offset.x, place.Position.y + place.Offset.y, place.Position.z + place.Offset.z};
        return point.x > o.x + box.MinPoint.x && point.x < o.x + box.MaxPoint.x && point.y > o.y + box.MinPoint.y && point.y < o.y + box.MaxPoint.y &&
               point.z > o.z + box.MinPoint.z && point.z < o.z + box.MaxPoint.z;
    }

    // Where the orbit's line from its target, above the unit's middle, meets a slab over the
    // unit before the rays from the middle do (a low ceiling, or the floor of a level the unit
    // has fallen through, its head still in it), the eye stops short of where its own line
    // meets the slab: it stands below the slab, in every frame, and sees the unit's middle.
    struct slab_case
    {
        const char* what;
        f32 underside; // the slab's underside above the unit's middle
    };

    void PrintTo(const slab_case& c, std::ostream* out) { *out << c.what; }

    class player_camera_slab : public player_camera_game_fixture, public ::testing::WithParamInterface<slab_case>
    {
    };

    TEST_P(player_camera_slab, TheEyeStaysBelowASlabItsLineMeetsFirst)
    {
        const slab_case& c = GetParam();
        View().Theta = 65.0f;
        const u32 slab = Box(V(0, c.underside + 0.5f, 0), V(20, 0.5f, 20));
        for (int frame = 0; frame < 30; ++frame)
        {
            GameFrames(1);
            const Vector3f eye = View().Eye;
            ASSERT_FALSE(Within(eye, Get<transform>(slab), Get<boundingbox>(slab))) << c.what << ", frame " << frame << ": the eye at y " << eye.y << ", z " << eye.z << " is in the slab";
            ASSERT_TRUE(SightClear()) << c.what << ", frame " << frame;
        }
    }

    INSTANTIATE_TEST_SUITE_P(Slabs, player_camera_slab,
                             ::testing::Values(slab_case{"a ceiling on the unit's head", 1.0f}, slab_case{"a floor the unit has fallen through", 0.7f}),
                             [](const auto& info) { return "Case" + std::to_string(info.index); });

    // A stored orbit no player's turn gives (a scene file or the inspector may hold any
    // number): the unit stands on a floor, backed against a wall as high as itself. The frames
    // end, the eye is a number outside the wall and the floor, clear of the unit and seeing it,
    // and looks at the target; the stored angles are kept and the radius comes within its
    // limits.
    struct stored_orbit_case
    {
        const char* what;
        f32 theta;
        f32 azimuth;
        f32 radius;
    };

    void PrintTo(const stored_orbit_case& c, std::ostream* out) { *out << c.what; }

    class player_camera_stored_orbit : public player_camera_game_fixture, public ::testing::WithParamInterface<stored_orbit_case>
    {
    };

    bool SameBits(f32 a, f32 b) { return std::memcmp(&a, &b, sizeof a) == 0; } // a NaN is unequal to itself

    TEST_P(player_camera_stored_orbit, EveryFrameEndsWithTheUnitInSight)
    {
        const stored_orbit_case& c = GetParam();
        constexpr unsigned seconds_allowed = 20; // the frames take milliseconds
        const u32 ground = Box(V(0, floor - 0.5f, 0), V(20, 0.5f, 20));
        const u32 wall = WallBehind(0.55f, 2.0f);
        camera& view = View();
        view.Theta = c.theta;
        view.Azimuth = c.azimuth;
        view.Radius = c.radius;

        // A search that never ended would hold the test program for good: the frames run first
        // in a child that an alarm ends.
        const platform_test::child_outcome outcome = platform_test::RunInChild(
            [&] {
                GameFrames(30);
                return 0;
            },
            seconds_allowed);
        ASSERT_EQ(outcome.signal, 0) << c.what << ": the frames had not ended after " << seconds_allowed << " seconds";
        ASSERT_EQ(outcome.exit_code, 0) << c.what;

        GameFrames(30);
        ASSERT_TRUE(Finite(view.Eye)) << c.what;
        EXPECT_FALSE(Within(view.Eye, Get<transform>(wall), Get<boundingbox>(wall))) << c.what << ": the eye at y " << view.Eye.y << ", z " << view.Eye.z;
        EXPECT_FALSE(Within(view.Eye, Get<transform>(ground), Get<boundingbox>(ground))) << c.what << ": the eye at y " << view.Eye.y;
        EXPECT_FALSE(player_camera_system::EyeAgainstUnit(view.Eye, Get<transform>(player), Get<boundingbox>(player))) << c.what;
        EXPECT_TRUE(Get<mesh>(player).Active) << c.what << ": the unit is drawn";
        EXPECT_TRUE(SightClear()) << c.what << ": the eye sees the unit's middle";
        const glm::vec3 to_target = glm::normalize(glm::vec3(view.Target.x - view.Eye.x, view.Target.y - view.Eye.y, view.Target.z - view.Eye.z));
        EXPECT_GT(glm::dot(to_target, glm::vec3(view.Front.x, view.Front.y, view.Front.z)), 0.9999f) << c.what << ": the eye looks at the target";
        for (int col = 0; col < 4; ++col)
            for (int row = 0; row < 4; ++row) EXPECT_TRUE(std::isfinite(view.View[col][row])) << c.what;
        EXPECT_TRUE(SameBits(view.Theta, c.theta)) << c.what << ": the stored Theta is kept";
        EXPECT_TRUE(SameBits(view.Azimuth, c.azimuth)) << c.what << ": the stored Azimuth is kept";
        EXPECT_GE(view.Radius, view.MinRadius) << c.what;
        EXPECT_LE(view.Radius, view.MaxRadius) << c.what;
    }

    INSTANTIATE_TEST_SUITE_P(Stored, player_camera_stored_orbit,
                             ::testing::Values(stored_orbit_case{"in range, for contrast", 65.0f, 0.0f, 8.0f},
                                               stored_orbit_case{"two turns past that", 785.0f, 0.0f, 8.0f},
                                               stored_orbit_case{"past 2^27, where a step of 5 is lost (64 degrees)", 134220304.0f, 0.0f, 8.0f},
                                               stored_orbit_case{"huge (120 degrees)", 1e30f, 0.0f, 8.0f},
                                               stored_orbit_case{"the largest float (straight above)", std::numeric_limits<f32>::max(), 0.0f, 8.0f},
                                               stored_orbit_case{"negative: across the vertical, away from the wall", -65.0f, 0.0f, 8.0f},
                                               stored_orbit_case{"negative, a turn short of 65", -295.0f, 0.0f, 8.0f},
                                               stored_orbit_case{"huge and negative", -134220304.0f, 0.0f, 8.0f},
                                               stored_orbit_case{"no number", nan, 0.0f, 8.0f},
                                               stored_orbit_case{"infinite", inf, 0.0f, 8.0f},
                                               stored_orbit_case{"infinite and negative", -inf, 0.0f, 8.0f},
                                               stored_orbit_case{"an azimuth that is no number", 65.0f, nan, 8.0f},
                                               stored_orbit_case{"a huge azimuth", 65.0f, 1e30f, 8.0f},
                                               stored_orbit_case{"a radius that is no number", 65.0f, 0.0f, nan},
                                               stored_orbit_case{"an infinite radius", 65.0f, 0.0f, inf},
                                               stored_orbit_case{"an infinite negative radius", 65.0f, 0.0f, -inf},
                                               stored_orbit_case{"a huge radius", 65.0f, 0.0f, 1e30f}),
                             [](const auto& info) { return "Case" + std::to_string(info.index); });
}
