/*
 * Pins down how free_camera turns a polar and an azimuth angle in degrees, plus a distance, into
 * front, right, up, target and the view matrix. Tests set the angles, call UpdateVectors or one of
 * the rotating methods, then let ExpectConsistent check vectors and view against each other. After
 * UpdateVectors the tests fill in the view by hand, while a rotating method that turns the camera
 * must leave a fresh view itself. The tables fix the limits: azimuth wraps within 0 to 360, polar
 * is clamped to 1 to 179.
 */
#include "renderer/free_camera.h"

#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace
{
    // Serves for angles as well as unit vectors. Floats just below 360 lie about 3e-5 apart, so
    // 1e-4 leaves room for a few rounding steps there.
    constexpr f32 tolerance = 1e-4f;

    void ExpectNear(const glm::vec3& actual, const glm::vec3& expected, const char* what)
    {
        EXPECT_NEAR(actual.x, expected.x, tolerance) << what;
        EXPECT_NEAR(actual.y, expected.y, tolerance) << what;
        EXPECT_NEAR(actual.z, expected.z, tolerance) << what;
    }

    // What UpdateVectors promises: the target on the sphere around the eye along front, and
    // an orthonormal frame with a horizontal right vector.
    void ExpectConsistent(const free_camera& camera)
    {
        ExpectNear(camera.target, camera.eye + camera.distance * camera.front, "target");
        EXPECT_NEAR(glm::length(camera.front), 1.0f, tolerance);
        EXPECT_NEAR(glm::length(camera.right), 1.0f, tolerance);
        EXPECT_NEAR(glm::length(camera.up), 1.0f, tolerance);
        EXPECT_NEAR(glm::dot(camera.front, camera.right), 0.0f, tolerance);
        EXPECT_NEAR(glm::dot(camera.front, camera.up), 0.0f, tolerance);
        EXPECT_NEAR(glm::dot(camera.right, camera.up), 0.0f, tolerance);
        EXPECT_NEAR(camera.right.y, 0.0f, tolerance);
        // The view is compared with one built from the camera's own eye, target and up, so a
        // method that moves the vectors but leaves an old view behind fails here.
        const glm::mat4 look = glm::lookAtRH(camera.eye, camera.target, camera.up);
        for (int c = 0; c < 4; ++c)
            for (int r = 0; r < 4; ++r) EXPECT_NEAR(camera.view[c][r], look[c][r], tolerance) << c << r;
    }

    TEST(FreeCamera, DefaultLooksDownMinusZFromZOne)
    {
        const free_camera camera;
        ExpectNear(camera.eye, {0, 0, 1}, "eye");
        ExpectNear(camera.target, {0, 0, 0}, "target");
        ExpectNear(camera.front, {0, 0, -1}, "front");
        EXPECT_EQ(camera.polar, 90.0f);
        EXPECT_EQ(camera.azimuth, 0.0f);
        ExpectConsistent(camera);
        // perspectiveRH_NO takes the full vertical angle in radians, hence the doubled half angle.
        // The comparison below is exact, so the camera has to reach its matrix through the same
        // arithmetic.
        const glm::mat4 far_1000 = glm::perspectiveRH_NO(2.0f * 0.51487213f, 16.0f / 9.0f, 1.0f, 1000.0f);
        EXPECT_EQ(camera.projection, far_1000);
    }

    TEST(FreeCamera, SharedInstanceLooksFifteenDegreesDownFromAbove)
    {
        const free_camera& shared = free_camera::GetInstance();
        EXPECT_EQ(&shared, &free_camera::GetInstance());
        ExpectNear(shared.eye, {0, 15, 30}, "eye");
        // A front 15 degrees below the horizon is what a polar angle of 75 gives, as -cos(75)
        // equals -sin(15).
        const f32 down = 15.0f * free_camera::degrees_to_radians;
        ExpectNear(shared.front, {0, -std::sin(down), -std::cos(down)}, "front");
        ExpectConsistent(shared);
        const glm::mat4 far_200 = glm::perspectiveRH_NO(2.0f * 0.51487213f, 16.0f / 9.0f, 1.0f, 200.0f);
        EXPECT_EQ(shared.projection, far_200);
    }

    TEST(FreeCamera, UpdateVectorsPlacesTheTargetByTheAngles)
    {
        struct angles_case { f32 polar, azimuth, distance; glm::vec3 front; };
        // The expected fronts follow (-sin(azimuth) sin(polar), -cos(polar), -cos(azimuth)
        // sin(polar)). Polar 90 is level and smaller angles look down: 45 with azimuth 0 gives (0,
        // -0.707, -0.707). Azimuth 90 turns the view from -Z to -X.
        const angles_case cases[] = {
            {90, 0, 1, {0, 0, -1}},
            {90, 90, 2, {-1, 0, 0}},
            {90, 180, 1, {0, 0, 1}},
            {90, 270, 5, {1, 0, 0}},
            {45, 0, 1, {0, -std::sqrt(0.5f), -std::sqrt(0.5f)}},
            {135, 0, 1, {0, std::sqrt(0.5f), -std::sqrt(0.5f)}},
            {1, 30, 1, {-std::sin(0.5236f) * std::sin(0.01745f), -std::cos(0.01745f), -std::cos(0.5236f) * std::sin(0.01745f)}},
        };
        for (const auto& c : cases)
        {
            free_camera camera;
            // An eye away from the origin exposes a target computed from the angles and distance
            // alone.
            camera.eye = {3, 4, 5};
            camera.polar = c.polar;
            camera.azimuth = c.azimuth;
            camera.distance = c.distance;
            camera.UpdateVectors();
            camera.view = glm::lookAtRH(camera.eye, camera.target, camera.up);
            SCOPED_TRACE(std::to_string(c.polar) + " " + std::to_string(c.azimuth));
            ExpectNear(camera.front, c.front, "front");
            ExpectConsistent(camera);
        }
    }

    // Angles are in degrees. Positive x in the drag means to the right and positive y means down,
    // as the cursor moves on screen.
    struct drag_case
    {
        const char* label;
        f32 polar, azimuth;
        glm::vec2 drag;
        f32 expected_polar, expected_azimuth;
    };

    class FreeCameraDrag : public ::testing::TestWithParam<drag_case> {};

    TEST_P(FreeCameraDrag, TurnsAtMostTwoDegreesPerAxisByTheDragsDirection)
    {
        const auto& c = GetParam();
        free_camera camera;
        camera.polar = c.polar;
        camera.azimuth = c.azimuth;
        camera.UpdateVectors();
        // Ignored drags, such as zero or NaN, do not rebuild the view, so it must already match
        // the angles set above for ExpectConsistent to hold.
        camera.view = glm::lookAtRH(camera.eye, camera.target, camera.up);

        camera.RotateByDrag(c.drag);

        EXPECT_NEAR(camera.polar, c.expected_polar, tolerance);
        EXPECT_NEAR(camera.azimuth, c.expected_azimuth, tolerance);
        ExpectConsistent(camera);
    }

    constexpr f32 nan = std::numeric_limits<f32>::quiet_NaN();
    constexpr f32 inf = std::numeric_limits<f32>::infinity();

    // Only the direction of a drag counts: {1, 0} and {500, 0} both turn by 2 degrees. {3, 4} has
    // length 5, so its parts become 0.6 and 0.8, giving azimuth 10 - 1.2 = 8.8 and polar 90 - 1.6
    // = 88.4. Azimuth 1 - 2 = -1 wraps to 359. Polar stops short of 0 and 180, where front would
    // be vertical and no longer settle a horizontal right vector. An infinite part would normalise
    // to NaN and stay in the angles, so such drags change nothing.
    INSTANTIATE_TEST_SUITE_P(Table, FreeCameraDrag, ::testing::Values(
        drag_case{"right_short", 90, 10, {1, 0}, 90, 8},
        drag_case{"right_long", 90, 10, {500, 0}, 90, 8},
        drag_case{"left", 90, 10, {-3, 0}, 90, 12},
        drag_case{"right_wraps_below_zero", 90, 1, {7, 0}, 90, 359},
        drag_case{"left_wraps_above_360", 90, 359, {-7, 0}, 90, 1},
        drag_case{"three_four", 90, 10, {3, 4}, 88.4f, 8.8f},
        drag_case{"down_looks_down", 90, 10, {0, 9}, 88, 10},
        drag_case{"up_looks_up", 90, 10, {0, -9}, 92, 10},
        drag_case{"down_stops_at_one", 2, 10, {0, 9}, 1, 10},
        drag_case{"up_stops_at_179", 178, 10, {0, -9}, 179, 10},
        drag_case{"zero_drag", 90, 10, {0, 0}, 90, 10},
        drag_case{"nan_drag", 90, 10, {nan, 1}, 90, 10},
        drag_case{"infinite_drag", 90, 10, {inf, 1}, 90, 10}),
        [](const auto& info) { return std::string(info.param.label); });

    // The table's zero_drag row cannot tell a skipped rebuild from a real one, since both end with
    // the same matrix; a view that fits no angles can.
    TEST(FreeCamera, AZeroDragLeavesTheViewUntouched)
    {
        free_camera camera;
        camera.view = glm::mat4(2.0f); // not what a rebuild would give
        camera.RotateByDrag({0.0f, 0.0f});
        EXPECT_EQ(camera.view, glm::mat4(2.0f));
    }

    struct rotate_case
    {
        const char* label;
        // A pointer to member lets one test body drive all four directions; step is in degrees.
        void (free_camera::*rotate)(f32);
        f32 polar, azimuth, step;
        f32 expected_polar, expected_azimuth;
    };

    class FreeCameraRotate : public ::testing::TestWithParam<rotate_case> {};

    TEST_P(FreeCameraRotate, WrapsTheAzimuthOnceAndClampsThePolarAngle)
    {
        const auto& c = GetParam();
        free_camera camera;
        // The angles are set without UpdateVectors, so vectors and view are out of date until the
        // rotation rebuilds them from the new angles.
        camera.polar = c.polar;
        camera.azimuth = c.azimuth;

        (camera.*c.rotate)(c.step);

        EXPECT_NEAR(camera.polar, c.expected_polar, tolerance);
        EXPECT_NEAR(camera.azimuth, c.expected_azimuth, tolerance);
        ExpectConsistent(camera);
    }

    // Wrapping happens only past the ends: 359 + 1 stays 360 and 1 - 1 stays 0, while 0 - 0.1
    // becomes 359.9 and 359.95 + 0.1 becomes 0.05. The polar angle never wraps: 178.95 + 0.1 is
    // cut to 179 and 1.05 - 0.1 is raised to 1.
    INSTANTIATE_TEST_SUITE_P(Table, FreeCameraRotate, ::testing::Values(
        rotate_case{"right", &free_camera::RotateRight, 90, 10, 0.1f, 90, 9.9f},
        rotate_case{"right_wraps", &free_camera::RotateRight, 90, 0.05f, 0.1f, 90, 359.95f},
        rotate_case{"right_from_zero_wraps", &free_camera::RotateRight, 90, 0, 0.1f, 90, 359.9f},
        rotate_case{"left_wraps", &free_camera::RotateLeft, 90, 359.95f, 0.1f, 90, 0.05f},
        rotate_case{"left_to_360_stays", &free_camera::RotateLeft, 90, 359, 1, 90, 360},
        rotate_case{"right_to_0_stays", &free_camera::RotateRight, 90, 1, 1, 90, 0},
        rotate_case{"up", &free_camera::RotateUp, 90, 0, 0.1f, 90.1f, 0},
        rotate_case{"up_clamps", &free_camera::RotateUp, 178.95f, 0, 0.1f, 179, 0},
        rotate_case{"down", &free_camera::RotateDown, 90, 0, 0.1f, 89.9f, 0},
        rotate_case{"down_clamps", &free_camera::RotateDown, 1.05f, 0, 0.1f, 1, 0}),
        [](const auto& info) { return std::string(info.param.label); });
}
