#include "components/rendering.h"
#include "physics_world.h"
#include "systems/player_camera_system.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
    using namespace corvane;
    using test::V;

    constexpr f32 frame = 0.1f;

    // The rays leave the player toward its camera fanned 6 radians about the vertical, so a
    // camera straight along +z at distance R probes out to z = R cos 6.
    const f32 reach_z = 10.0f * std::cos(player_camera_system::ray_fan);

    struct player_camera_fixture : test::physics_world
    {
        player_camera_fixture()
        {
            system = world.system_manager.RegisterSystem<player_camera_system>(world, world.component_manager);
            world.frame_clock.dt = frame;
            player = Create<transform, player_controller, camera, mesh>();
            camera& view = View();
            view.Eye = V(0, 0, 10); // where the camera system put it, looking back at the player
            view.MaxRadius = 10.0f;
            view.MinRadius = 2.0f;
            view.Radius = 8.0f;
            view.ZoomRate = 1.0f;
        }

        camera& View() { return Get<camera>(player); }

        // A wide wall across the view whose near face is at the fraction `t` of the rays.
        u32 WallAt(f32 t)
        {
            const f32 thickness = 0.2f;
            return Box(V(0, 0, t * reach_z + thickness), V(20, 20, thickness));
        }

        void Frames(int count)
        {
            for (int i = 0; i < count; ++i) system->OnUpdate();
        }

        player_camera_system* system = nullptr;
        u32 player = 0;
    };

    TEST_F(player_camera_fixture, AWallPullsTheCameraInAndItSettlesInFrontOfIt)
    {
        WallAt(0.5f); // its face 4.8 behind the player, across the view
        Frames(1);
        EXPECT_FLOAT_EQ(View().Radius, 8.0f - frame);
        Frames(60);
        const f32 settled = View().Radius;
        EXPECT_NEAR(settled, 0.5f * reach_z - player_camera_system::wall_clearance, frame);
        Frames(20);
        EXPECT_FLOAT_EQ(View().Radius, settled) << "it rests instead of trembling about the goal";
    }

    // As in the game: the camera orbits a point above the character and looks down on it,
    // with a wall close behind. Wherever the radius starts, the eye ends in front of the wall.
    TEST_F(player_camera_fixture, TheEyeKeepsItsDistanceFromAWallBehindIt)
    {
        const f32 wall_face = 5.5f;
        Box(V(0, 0, wall_face + 0.5f), V(20, 20, 0.5f));
        camera& view = View();
        view.CameraOffset = V(0, 1.5f, 0);
        view.MinRadius = 2.0f;
        view.MaxRadius = 8.0f;
        // The eye the camera system gives a radius: Theta 75, Azimuth 0.
        const Vector3f along = V(0, std::cos(1.309f), std::sin(1.309f));
        auto eye_z = [&] { return view.CameraOffset.z + view.Radius * along.z; };
        for (const f32 start : {3.0f, 6.0f})
        {
            view.Radius = start;
            for (int i = 0; i < 100; ++i)
            {
                view.Eye = V(along.x * view.Radius, 1.5f + along.y * view.Radius, along.z * view.Radius);
                Frames(1);
            }
            EXPECT_LE(eye_z(), wall_face - player_camera_system::wall_clearance + 2 * frame) << "from radius " << start;
            EXPECT_GT(eye_z(), wall_face - player_camera_system::wall_clearance - 2 * frame) << "from radius " << start << ": as far out as the wall allows";
        }
    }

    TEST_F(player_camera_fixture, AClearWayEasesTheCameraBackWithoutPassingItsMaximum)
    {
        View().Radius = 5.0f;
        WallAt(3.0f); // a hit beyond the camera: the goal is the maximum
        Frames(1);
        EXPECT_FLOAT_EQ(View().Radius, 5.0f + frame);
        Frames(100);
        EXPECT_LE(View().Radius, 10.0f);
        EXPECT_GT(View().Radius, 10.0f - 2 * frame);
    }

    // At a few frames a second one step of the easing is wider than the settle distance: the
    // radius must come to rest on its goal instead of swinging about it.
    TEST_F(player_camera_fixture, AtSlowFramesTheRadiusComesToRest)
    {
        world.frame_clock.dt = 0.7f;
        WallAt(0.5f);
        Frames(10);
        const f32 settled = View().Radius;
        EXPECT_NEAR(settled, 0.5f * reach_z - player_camera_system::wall_clearance, player_camera_system::settle_distance);
        Frames(3);
        EXPECT_FLOAT_EQ(View().Radius, settled);
    }

    TEST_F(player_camera_fixture, NoHitOrABoxAroundThePlayerLeavesTheRadius)
    {
        Frames(5);
        EXPECT_FLOAT_EQ(View().Radius, 8.0f) << "nothing in the way";
        Box(V(0, 0, 0), V(1, 1, 1)); // holds the player's position
        Frames(5);
        EXPECT_FLOAT_EQ(View().Radius, 8.0f) << "the box around the player";
    }

    TEST_F(player_camera_fixture, TriggerVolumesAndThePlayersOwnBoxDoNotCount)
    {
        Box<bounding_volume>(V(0, 0, 0.5f * reach_z + 0.2f), V(20, 20, 0.2f));
        Get<transform>(player).Position = V(0, 0, 0);
        Frames(5);
        EXPECT_FLOAT_EQ(View().Radius, 8.0f);
    }

    TEST_F(player_camera_fixture, OnlyTheControlledPlayersActiveThirdPersonCameraMoves)
    {
        WallAt(0.5f);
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
        WallAt(0.5f);
        system->OnPause(true);
        Frames(3);
        EXPECT_FLOAT_EQ(View().Radius, 8.0f) << "paused";
        system->OnPause(false);
        View().Eye = V(0, 0, 0);
        Frames(3);
        EXPECT_FLOAT_EQ(View().Radius, 8.0f) << "no direction to probe";
        EXPECT_TRUE(std::isfinite(View().Radius));
    }

    TEST(player_camera_ease, StepsTowardTheGoalWithinTheLimits)
    {
        const struct
        {
            const char* what;
            f32 radius;
            f32 room;
            f32 expected;
        } cases[] = {
            {"shrinks toward a near wall", 8.0f, 5.0f, 7.9f},
            {"grows toward a far hit", 5.0f, 8.5f, 5.1f},
            {"rests within the settle distance", 5.01f, 5.5f, 5.01f},
            {"stops short of the wall by the clearance", 4.6f, 5.0f, 4.5f},
            {"stops on the goal instead of passing it", 4.55f, 5.0f, 4.5f},
            {"grows onto the maximum and no further", 9.95f, 20.0f, 10.0f},
            {"shrinks onto the minimum and no further", 2.05f, 0.0f, 2.0f},
            {"the goal is held at the minimum", 3.0f, 1.0f, 2.9f},
        };
        for (const auto& c : cases)
        {
            camera view;
            view.MaxRadius = 10.0f;
            view.MinRadius = 2.0f;
            view.Radius = c.radius;
            player_camera_system::EaseRadius(view, c.room, 0.1f);
            EXPECT_FLOAT_EQ(view.Radius, c.expected) << c.what;
        }
    }
}
