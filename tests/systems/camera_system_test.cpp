/*
 * Checks how a camera is placed on an orbit around its target and how mouse drags turn the shared
 * free camera. The first tests call the system's orbit and drag functions directly on plain
 * values. The fixture tests then go through a world: button events broadcast by its event manager
 * lead to the turning, and OnUpdate places the cameras that belong to entities. The shared camera
 * is owned by the fixture and changed by the system through a pointer, so tests read the result
 * straight from it.
 */
#include "components/rendering.h"
#include "physics_world.h"
#include "renderer/free_camera.h"
#include "systems/camera_system.h"

#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
    using namespace corvane;
    using test::V;

    constexpr f32 tolerance = 1e-4f;

    glm::vec3 G(const Vector3f& v) { return {v.x, v.y, v.z}; }

    void ExpectNear(const Vector3f& actual, const Vector3f& expected, const char* what)
    {
        EXPECT_NEAR(actual.x, expected.x, tolerance) << what;
        EXPECT_NEAR(actual.y, expected.y, tolerance) << what;
        EXPECT_NEAR(actual.z, expected.z, tolerance) << what;
    }

    bool AllFinite(const camera& view)
    {
        for (int c = 0; c < 4; ++c)
            for (int r = 0; r < 4; ++r)
                if (!std::isfinite(view.View[c][r])) return false;
        for (const Vector3f* v : {&view.Eye, &view.Front, &view.Right, &view.Up})
            if (!std::isfinite(v->x) || !std::isfinite(v->y) || !std::isfinite(v->z)) return false;
        return true;
    }

    camera Orbiting(f32 theta, f32 azimuth, f32 radius)
    {
        camera view;
        view.Theta = theta;
        view.Azimuth = azimuth;
        view.Radius = radius;
        return view;
    }

    struct orbit_case
    {
        const char* what;
        f32 theta;
        f32 azimuth;
        f32 radius;
        Vector3f eye_from_target;
    };

    TEST(camera_orbit, PlacesTheEyeOnTheOrbitAndLooksAtTheTarget)
    {
        const f32 s = std::sqrt(0.5f);
        // Theta is measured from straight up and the azimuth from +z toward +x, so the eye stands
        // at radius * (sin t * sin a, cos t, sin t * cos a) from the target. For 135, 270 and 2
        // that is 2 * (-s, -s, 0), with s the sine of 45 degrees.
        const orbit_case cases[] = {
            {"level, behind along +z", 90, 0, 4, V(0, 0, 4)},
            {"level, azimuth 90 toward +x", 90, 90, 4, V(4, 0, 0)},
            {"level, azimuth 180 toward -z", 90, 180, 2, V(0, 0, -2)},
            {"raised 45 degrees", 45, 0, 2, V(0, 2 * s, 2 * s)},
            {"below the target", 135, 270, 2, V(-2 * s, -2 * s, 0)},
        };
        // Away from the origin and different on each axis, so a target left out or with swapped
        // axes shows.
        const Vector3f target{1, 2, 3};
        for (const orbit_case& c : cases)
        {
            camera view = Orbiting(c.theta, c.azimuth, c.radius);
            camera_system::OrbitView(view, target);
            ExpectNear(view.Target, target, c.what);
            ExpectNear(view.Eye, V(target.x + c.eye_from_target.x, target.y + c.eye_from_target.y, target.z + c.eye_from_target.z), c.what);
            const glm::vec3 front = glm::normalize(G(target) - G(view.Eye));
            ExpectNear(view.Front, V(front.x, front.y, front.z), c.what);
            EXPECT_NEAR(view.Right.y, 0.0f, tolerance) << c.what;
            EXPECT_NEAR(glm::dot(G(view.Right), G(view.Up)), 0.0f, tolerance) << c.what;
            EXPECT_NEAR(glm::length(G(view.Up)), 1.0f, tolerance) << c.what;
            // Rebuilt from the eye and up just checked, so the view matrix has to agree with the
            // vectors stored beside it.
            const glm::mat4 look = glm::lookAtRH(G(view.Eye), G(target), G(view.Up));
            for (int col = 0; col < 4; ++col)
                for (int row = 0; row < 4; ++row) EXPECT_NEAR(view.View[col][row], look[col][row], tolerance) << c.what;
        }
    }

    // With radius 0 the eye is on the target and there is no direction to normalise; at theta 0 or
    // 180 the view runs along the vertical, and its cross product with the up axis would be zero.
    // Both need a substitute direction, so front and right are checked for length 1 as well.
    TEST(camera_orbit, DegenerateOrbitsStayFinite)
    {
        const struct
        {
            const char* what;
            f32 theta;
            f32 radius;
        } cases[] = {
            {"a camera on its target", 90, 0},
            {"straight above", 0, 3},
            {"straight below", 180, 3},
            {"on its target and above", 0, 0},
        };
        for (const auto& c : cases)
        {
            camera view;
            view.Theta = c.theta;
            view.Radius = c.radius;
            camera_system::OrbitView(view, V(1, 1, 1));
            EXPECT_TRUE(AllFinite(view)) << c.what;
            EXPECT_NEAR(glm::length(G(view.Front)), 1.0f, tolerance) << c.what;
            EXPECT_NEAR(glm::length(G(view.Right)), 1.0f, tolerance) << c.what;
        }
    }

    // A scene file or the inspector may store any number. One that is none reads as a new
    // camera's; a huge angle as the angle its degrees name, modulo a turn. The eye is placed
    // as for the camera read, and what is stored is kept.
    TEST(camera_orbit, AStoredOrbitThatIsNoNumberOrHugeReadsAsTheOneItNames)
    {
        constexpr f32 nan = std::numeric_limits<f32>::quiet_NaN();
        constexpr f32 inf = std::numeric_limits<f32>::infinity();
        // Angles keep their sign and lose whole turns: 785 - 2 * 360 = 65. 134220304 is 372834 *
        // 360 + 64; floats of that size lie 16 apart and this one is exact, so the remainder has
        // to be taken in degrees, before a conversion rounds it. Values that are infinite or no
        // number read as 90, 0 and 1.
        const struct
        {
            const char* what;
            f32 theta, azimuth, radius;
            f32 read_theta, read_azimuth, read_radius;
        } cases[] = {
            {"in range", 65, 20, 4, 65, 20, 4},
            {"a negative angle", -65, -20, 4, -65, -20, 4},
            {"two turns and 65", 785, 380, 4, 65, 20, 4},
            {"past 2^27 degrees", 134220304.0f, 0, 4, 64, 0, 4},
            {"huge and negative", -134220304.0f, 0, 4, -64, 0, 4},
            {"a theta that is no number", nan, 20, 4, 90, 20, 4},
            {"an infinite theta", inf, 20, 4, 90, 20, 4},
            {"a negative infinite theta", -inf, 20, 4, 90, 20, 4},
            {"an azimuth that is no number", 65, nan, 4, 65, 0, 4},
            {"an infinite azimuth", 65, -inf, 4, 65, 0, 4},
            {"a radius that is no number", 65, 20, nan, 65, 20, 1},
            {"an infinite radius", 65, 20, inf, 65, 20, 1},
        };
        const Vector3f target{1, 2, 3};
        for (const auto& c : cases)
        {
            camera stored = Orbiting(c.theta, c.azimuth, c.radius);
            const camera_system::orbit read = camera_system::OrbitOf(stored);
            EXPECT_FLOAT_EQ(read.theta, c.read_theta) << c.what;
            EXPECT_FLOAT_EQ(read.azimuth, c.read_azimuth) << c.what;
            EXPECT_FLOAT_EQ(read.radius, c.read_radius) << c.what;

            camera named = Orbiting(c.read_theta, c.read_azimuth, c.read_radius);
            camera_system::OrbitView(stored, target);
            camera_system::OrbitView(named, target);
            EXPECT_TRUE(AllFinite(stored)) << c.what;
            ExpectNear(stored.Eye, named.Eye, c.what);
            ExpectNear(stored.Front, named.Front, c.what);
            // Not-a-number equals nothing, itself included, so it is matched by isnan first and
            // compared by value just when it is a number.
            EXPECT_EQ(std::isnan(stored.Theta), std::isnan(c.theta)) << c.what;
            if (!std::isnan(c.theta)) EXPECT_EQ(stored.Theta, c.theta) << c.what << ": the stored angle is kept";
            if (!std::isnan(c.radius)) EXPECT_EQ(stored.Radius, c.radius) << c.what << ": the stored radius is kept";
        }
    }

    struct drag_case
    {
        const char* what;
        f32 dx;
        f32 dy;
        f32 azimuth_change; // RotateRight lowers the azimuth
        f32 polar_change;   // RotateDown lowers the polar angle
    };

    TEST(camera_drag, TurnsTheCameraByAClampedDrag)
    {
        // A counted pixel turns 0.01, so 100 pixels cut to 50 give 0.5. The drag (30, 40) is
        // exactly 50 long and passes whole. The row without movement would fail on the
        // not-a-number that normalising a vector of length 0 gives.
        const drag_case cases[] = {
            {"a long drag counts 50 pixels", 100, 0, -0.5f, 0},
            {"a short diagonal drag", 30, 40, -0.3f, -0.4f},
            {"left and up", -3, -4, 0.03f, 0.04f},
            {"no movement turns nothing", 0, 0, 0, 0},
        };
        for (const drag_case& c : cases)
        {
            free_camera shared;
            shared.polar = 80.0f;
            shared.azimuth = 100.0f;
            camera_system::TurnByDrag(shared, c.dx, c.dy);
            EXPECT_NEAR(shared.azimuth - 100.0f, c.azimuth_change, tolerance) << c.what;
            EXPECT_NEAR(shared.polar - 80.0f, c.polar_change, tolerance) << c.what;
        }
    }

    struct camera_fixture : test::physics_world
    {
        camera_fixture()
        {
            system = world.system_manager.RegisterSystem<camera_system>(world, world.component_manager);
            shared.polar = 80.0f;
            shared.azimuth = 100.0f;
            system->shared_camera = &shared;
        }

        // Places the cursor and no more; the camera turns when a button event arrives. The ASSERT
        // returns from this helper alone, so the calling test goes on after it fails.
        void Drag(f32 dx, f32 dy)
        {
            auto* mouse = world.input_manager.mouse;
            ASSERT_NE(mouse, nullptr);
            mouse->previous_cursor = {500, 500};
            mouse->current_cursor = {500 + dx, 500 + dy};
        }

        camera_system* system = nullptr;
        free_camera shared;
    };

    TEST_F(camera_fixture, OnlyAHeldRightButtonTurnsTheSharedCamera)
    {
        using input = input::manager;
        Drag(100, 0);
        auto& events = world.event_manager;
        // The drag is already in place, so nothing but the kind of event and its button number
        // keeps the camera still here. Turning happens inside the broadcast; no OnUpdate is
        // needed.
        events.BroadcastEvent<input::MousePressed>(u64{0}, false); // left button held
        events.BroadcastEvent<input::MouseClicked>(u64{1}, true);  // right button released
        events.BroadcastEvent<input::KeyPressed>(u64{65}, false);  // a key held
        EXPECT_FLOAT_EQ(shared.azimuth, 100.0f);
        EXPECT_FLOAT_EQ(shared.polar, 80.0f);
        events.BroadcastEvent<input::MousePressed>(u64{1}, false);
        EXPECT_NEAR(shared.azimuth, 99.5f, tolerance);
    }

    TEST_F(camera_fixture, EveryCameraOrbitsItsEntityEvenWhilePaused)
    {
        const u32 first = Create<transform, camera>();
        Get<transform>(first).Position = V(1, 0, 0);
        Get<camera>(first).CameraOffset = V(0, 2, 0);
        Get<camera>(first).Radius = 3.0f;
        // The extra component gives this camera a different component set from the first, and both
        // sets have to be visited. Its eye is one default radius toward +x: (0, 0, -5) + (1, 0,
        // 0).
        const u32 second = Create<transform, camera, rigidforce>();
        Get<transform>(second).Position = V(0, 0, -5);
        Get<camera>(second).Azimuth = 90.0f;
        const u32 templ = Create<transform, camera, ::prefab>();

        world.SetPaused(true);
        system->OnUpdate();
        // The offset moves the target and not just the eye: (1, 0, 0) + (0, 2, 0). The eye then
        // stands 3 along +z at the default angles.
        ExpectNear(Get<camera>(first).Target, V(1, 2, 0), "offset target");
        ExpectNear(Get<camera>(first).Eye, V(1, 2, 3), "first eye");
        ExpectNear(Get<camera>(second).Eye, V(1, 0, -5), "second eye");
        // An orbit at the origin would have put this eye at (0, 0, 1).
        ExpectNear(Get<camera>(templ).Eye, V(0, 0, 0), "prefabs are left alone");
    }
}
