/*
 * Checks that CursorRay turns a cursor position inside a screen rectangle into a world direction
 * from the camera through that point. One table covers the centre, edge and corners with the
 * default camera, and a turned camera shows that the ray follows the view. Another table covers
 * cursors outside the rectangle and rectangles without area, which must give a zero vector.
 */
#include "renderer/free_camera.h"
#include "renderer/mouse_picking.h"

#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace
{
    using corvane::Vector3f;
    using corvane::input::CursorRay;

    // Only the direction is compared, so the ray's length is left free. A zero ray would become
    // NaN here, which is why the outside cases compare the raw vector.
    glm::vec3 Normalised(const Vector3f& v) { return glm::normalize(glm::vec3(v.x, v.y, v.z)); }

    struct ray_case
    {
        const char* label;
        glm::dvec2 cursor;
        glm::vec2 minimum, maximum;
        glm::vec3 view_direction; // through the default camera, which looks down -Z from the origin's front
    };

    // The view-space slopes of the frustum's edges.
    const f32 up_slope = std::tan(free_camera::half_fov);
    // At depth 1 the frustum reaches up_slope upwards and aspect times as far sideways.
    const f32 side_slope = free_camera::aspect * up_slope;

    class CursorRays : public ::testing::TestWithParam<ray_case> {};

    TEST_P(CursorRays, PointFromTheCameraThroughTheCursor)
    {
        const auto& c = GetParam();
        const free_camera camera;
        const Vector3f ray = CursorRay(c.cursor, c.minimum, c.maximum, camera);
        const glm::vec3 expected = glm::normalize(c.view_direction);
        const glm::vec3 actual = Normalised(ray);
        EXPECT_NEAR(actual.x, expected.x, 1e-4f);
        EXPECT_NEAR(actual.y, expected.y, 1e-4f);
        EXPECT_NEAR(actual.z, expected.z, 1e-4f);
    }

    // Screen y grows downwards, so the rectangle's minimum is the top left corner and maps to
    // (-side_slope, up_slope, -1). Cursors exactly on the edge still count as inside.
    INSTANTIATE_TEST_SUITE_P(Table, CursorRays, ::testing::Values(
        ray_case{"centre", {150, 250}, {100, 200}, {200, 300}, {0, 0, -1}},
        ray_case{"top_left_corner", {100, 200}, {100, 200}, {200, 300}, {-side_slope, up_slope, -1}},
        ray_case{"bottom_right_corner", {200, 300}, {100, 200}, {200, 300}, {side_slope, -up_slope, -1}},
        ray_case{"right_edge_middle", {200, 250}, {100, 200}, {200, 300}, {side_slope, 0, -1}}),
        [](const auto& info) { return std::string(info.param.label); });

    TEST(CursorRay, FollowsTheCameraIntoTheWorld)
    {
        free_camera camera;
        camera.azimuth = 90.0f; // looks along -X
        camera.UpdateVectors();
        camera.view = glm::lookAtRH(camera.eye, camera.target, camera.up);
        // The centre of the rectangle must give the camera's front.
        const glm::vec3 ray = Normalised(CursorRay({50, 50}, {0, 0}, {100, 100}, camera));
        EXPECT_NEAR(ray.x, -1.0f, 1e-4f);
        EXPECT_NEAR(ray.y, 0.0f, 1e-4f);
        EXPECT_NEAR(ray.z, 0.0f, 1e-4f);
    }

    struct outside_case
    {
        const char* label;
        glm::dvec2 cursor;
        glm::vec2 minimum, maximum;
    };

    class CursorRaysOutside : public ::testing::TestWithParam<outside_case> {};

    TEST_P(CursorRaysOutside, AreZero)
    {
        const auto& c = GetParam();
        EXPECT_EQ(CursorRay(c.cursor, c.minimum, c.maximum, free_camera{}), Vector3f{});
    }

    // Half a pixel outside is enough for zero. In zero_width_rectangle the cursor lies on the
    // edge, so a bounds check alone would let it through to a division by the width of 0.
    INSTANTIATE_TEST_SUITE_P(Table, CursorRaysOutside, ::testing::Values(
        outside_case{"left", {99.5, 250}, {100, 200}, {200, 300}},
        outside_case{"right", {200.5, 250}, {100, 200}, {200, 300}},
        outside_case{"above", {150, 199}, {100, 200}, {200, 300}},
        outside_case{"below", {150, 301}, {100, 200}, {200, 300}},
        outside_case{"zero_width_rectangle", {100, 250}, {100, 200}, {100, 300}},
        outside_case{"zero_height_rectangle", {150, 200}, {100, 200}, {200, 200}},
        outside_case{"point_rectangle", {0, 0}, {0, 0}, {0, 0}},
        outside_case{"inverted_rectangle", {150, 250}, {200, 300}, {100, 200}}),
        [](const auto& info) { return std::string(info.param.label); });
}
