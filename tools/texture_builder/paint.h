#pragma once
#include "rgba_image.h"

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <functional>

// Small painting kit for procedural textures: every picture is a function from a pixel's
// centre to its colour; shapes are signed distances, so their edges are smooth at any size.
// Colours are sRGB values in 0..1.
namespace corvane::authoring::paint
{
    using shader = std::function<glm::vec4(glm::vec2 pixel)>;

    // Every pixel of a new picture, evaluated at its centre.
    rgba_image Fill(u32 width, u32 height, const shader& colour);

    glm::vec4 Rgb(u32 hex, f32 alpha = 1.0f);

    // Linear blend of a over b by t, on all four channels.
    glm::vec4 Mix(glm::vec4 a, glm::vec4 b, f32 t);

    // Source over destination with the source's alpha scaled by coverage.
    glm::vec4 Over(glm::vec4 destination, glm::vec4 source, f32 coverage = 1.0f);

    // How much of a pixel lies inside a shape whose signed distance (negative inside) at the
    // pixel's centre is the given value; softness widens the edge beyond one pixel.
    f32 Inside(f32 distance, f32 softness = 1.0f);

    f32 CircleDistance(glm::vec2 p, glm::vec2 centre, f32 radius);
    f32 RoundedRectDistance(glm::vec2 p, glm::vec2 centre, glm::vec2 half, f32 radius);
    // A five-pointed star, point upwards. More than a pixel outside the circle through its tips,
    // the distance to that circle: less than the star's, and past any edge's softness.
    f32 StarDistance(glm::vec2 p, glm::vec2 centre, f32 radius);
    // A snowflake of six arms, one pointing upwards, each with two pairs of side branches.
    f32 SnowflakeDistance(glm::vec2 p, glm::vec2 centre, f32 radius);

    // Smooth noise in -1..1; periods (powers of two up to 256, 0 for none) make it tile.
    f32 Noise(glm::vec3 p, int wrap_x = 0, int wrap_y = 0);
    // Several octaves of noise, each at twice the frequency and half the weight.
    f32 Fractal(glm::vec3 p, int octaves, int wrap_x = 0, int wrap_y = 0);

    // A repeatable number in 0..1 for an integer cell.
    f32 Hash(int x, int y, int z = 0);
}
