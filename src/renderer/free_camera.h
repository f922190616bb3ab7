#pragma once
#include "ecs/types.h"

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

// An orbit-style camera: the target sits on a sphere of radius `distance` around the eye, placed
// by two angles in degrees. `polar` is measured from +Y (90 looks level, less looks down) and
// `azimuth` about +Y from +Z towards +X (0 looks along -Z). The rotations keep polar within 1 to
// 179, so the view never looks straight up or down and `right` never degenerates.
// The camera component starts with the same seven fields, `view` to `front`, in the same order.
struct free_camera
{
    static constexpr f32 degrees_to_radians = 0.017453292f;
    static constexpr f32 half_fov = 0.51487213f; // half of 59 degrees, in radians
    static constexpr f32 aspect = 16.0f / 9.0f;
    static constexpr f32 min_polar = 1.0f;
    static constexpr f32 max_polar = 179.0f;
    // A drag turns by at most this many degrees per axis, whatever its length.
    static constexpr f32 drag_turn = 200.0f * 0.01f;

    // At (0, 0, 1) looking along -Z, far plane 1000.
    free_camera();

    // The camera shared by the camera system, the scripts' camera tools and mouse picking:
    // at (0, 15, 30) looking along -Z, 15 degrees below level, far plane 200.
    static free_camera& GetInstance();

    // Recomputes target, front, right and up from eye, distance and the angles; callers
    // rebuild `view` afterwards.
    void UpdateVectors();

    // Turns by the direction of a drag in window pixels (current cursor - previous): right
    // turns right, down turns down. A zero drag changes nothing.
    void RotateByDrag(glm::vec2 drag);

    void RotateRight(f32 step);
    void RotateLeft(f32 step);
    void RotateUp(f32 step);
    void RotateDown(f32 step);

    glm::mat4 view;
    glm::mat4 projection;
    glm::vec3 target;
    glm::vec3 eye;
    glm::vec3 right;
    glm::vec3 up;
    glm::vec3 front;
    f32 distance;
    f32 polar;
    f32 azimuth;

private:
    void Look();
};
