/*
 * Keeps a camera that turns about its own eye: two angles in degrees place the target, and the
 * axes and view matrix follow from it. The rotating methods change an angle, wrap or limit it, and
 * call Look, which runs UpdateVectors before rebuilding the view. The projection is set on
 * construction and replaced once for the shared camera; turning leaves it alone.
 */
#include "renderer/free_camera.h"

#include "components/rendering.h"

#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include <cmath>
#include <cstddef>

// The render system reads a camera component's matrices as a free camera's.
static_assert(offsetof(free_camera, view) == offsetof(camera, View));
static_assert(offsetof(free_camera, projection) == offsetof(camera, Projection));
static_assert(offsetof(free_camera, target) == offsetof(camera, Target));
static_assert(offsetof(free_camera, eye) == offsetof(camera, Eye));
static_assert(offsetof(free_camera, right) == offsetof(camera, Right));
static_assert(offsetof(free_camera, up) == offsetof(camera, Up));
static_assert(offsetof(free_camera, front) == offsetof(camera, Front));

namespace
{
    glm::mat4 Perspective(f32 near_plane, f32 far_plane)
    {
        // The constant is half the angle and glm takes the full vertical one, in radians. The NO
        // variant maps depth to -1 to 1.
        return glm::perspectiveRH_NO(2.0f * free_camera::half_fov, free_camera::aspect, near_plane, far_plane);
    }
}

free_camera::free_camera()
    : target(0.0f, 0.0f, 0.0f)
    , eye(0.0f, 0.0f, 1.0f)
    , right(1.0f, 0.0f, 0.0f)
    , up(0.0f, 1.0f, 0.0f)
    , front(target - eye)
    , distance(1.0f)
    , polar(90.0f)
    , azimuth(0.0f)
{
    view = glm::lookAtRH(eye, target, up);
    projection = Perspective(1.0f, 1000.0f);
}

// The shared camera is set up on the first call, and later calls return the same object with
// whatever angles it has by then.
free_camera& free_camera::GetInstance()
{
    static free_camera shared = [] {
        free_camera camera;
        camera.eye = {0.0f, 15.0f, 30.0f};
        camera.distance = 1.0f;
        camera.polar = 75.0f;
        camera.azimuth = 0.0f;
        camera.right = {1.0f, 0.0f, 0.0f};
        camera.up = {0.0f, 1.0f, 0.0f};
        camera.UpdateVectors();
        camera.view = glm::lookAtRH(camera.eye, camera.target, camera.up);
        camera.projection = Perspective(1.0f, 200.0f);
        return camera;
    }();
    return shared;
}

void free_camera::UpdateVectors()
{
    const f32 p = polar * degrees_to_radians;
    const f32 a = azimuth * degrees_to_radians;
    // Polar is measured from straight up and azimuth about y, so 90 and 0 look level along -z. At
    // polar 75 and distance 1 the target lies about 0.26 below the eye and 0.97 ahead.
    target = eye - glm::vec3(std::sin(a) * distance * std::sin(p), std::cos(p) * distance, std::cos(a) * distance * std::sin(p));
    front = target - eye;
    // This product vanishes when front is vertical and could not be normalised, so polar has to
    // stay strictly between 0 and 180.
    right = glm::cross(front, glm::vec3(0.0f, 1.0f, 0.0f));
    up = glm::cross(right, front);
    front = glm::normalize(front);
    right = glm::normalize(right);
    up = glm::normalize(up);
}

void free_camera::Look()
{
    UpdateVectors();
    view = glm::lookAtRH(eye, target, up);
}

void free_camera::RotateByDrag(glm::vec2 drag)
{
    const f32 length = std::sqrt(drag.x * drag.x + drag.y * drag.y);
    // Written as a negated comparison so that NaN is rejected along with zero; either would spoil
    // the division below.
    if (!(length > 0.0f) || !std::isfinite(length)) return;
    // Only the drag's direction counts, not its length: (3, 4) turns by 0.6 and 0.8 of drag_turn.
    const f32 h = drag.x / length * drag_turn;
    const f32 v = drag.y / length * drag_turn;

    if (h < 0.0f)
    {
        azimuth += -h;
        if (azimuth > 360.0f) azimuth -= 360.0f;
        Look();
    }
    else if (h > 0.0f)
    {
        azimuth -= h;
        if (azimuth < 0.0f) azimuth += 360.0f;
        Look();
    }

    if (v > 0.0f)
    {
        polar -= v;
        if (polar < min_polar) polar = min_polar;
    }
    else if (v < 0.0f)
    {
        polar += -v;
        if (polar > max_polar) polar = max_polar;
    }
    else
    {
        // A purely horizontal drag has already been applied by Look above.
        return;
    }
    Look();
}

void free_camera::RotateRight(f32 step)
{
    azimuth -= step;
    // A single correction is enough for steps up to a full turn: 10 minus 30 gives -20, then 340.
    if (azimuth < 0.0f) azimuth += 360.0f;
    Look();
}

void free_camera::RotateLeft(f32 step)
{
    azimuth += step;
    if (azimuth > 360.0f) azimuth -= 360.0f;
    Look();
}

void free_camera::RotateUp(f32 step)
{
    polar += step;
    // Polar is limited, not wrapped, so the camera cannot tip over backwards.
    if (polar > max_polar) polar = max_polar;
    Look();
}

void free_camera::RotateDown(f32 step)
{
    polar -= step;
    if (polar < min_polar) polar = min_polar;
    Look();
}
