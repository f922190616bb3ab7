#pragma once
#include "assets/model.h"

#include <array>

namespace corvane::assets
{
    constexpr const char* quad_model = "Quad";
    constexpr const char* plane_model = "Plane";
    constexpr const char* screen_model = "Screen";

    // The unit square in the z = 0 plane, facing +z, as two triangles.
    mesh QuadMesh();
    // The full screen in clip space, -1 to 1, as a four-vertex triangle strip.
    mesh ScreenMesh();

    // 36 positions of the sky-box cube, two triangles per face: back, left, right, front, top,
    // bottom.
    using skybox_positions = std::array<glm::vec3, 36>;
    const skybox_positions& SkyboxCubePositions();
}
