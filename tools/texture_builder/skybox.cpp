/*
 * Paints the night sky as six square cube map faces. PaintSkyboxFace turns each texel into a
 * direction through CubeFaceDirection, and NightSky colours that direction, layering gradient,
 * clouds, stars and moon in that order. Since the colour depends on the direction and the texel's
 * angular width, not on the face, neighbouring faces of equal size meet without a seam.
 */
#include "texture_catalogue.h"

#include "paint.h"

#include <glm/common.hpp>
#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>

namespace corvane::authoring
{
    namespace
    {
        using glm::vec2;
        using glm::vec3;
        using glm::vec4;

        // Unit length, as the arc cosines in NightSky need; about 25 degrees above the horizon.
        const vec3 moon_direction = glm::normalize(vec3(0.45f, 0.42f, 0.79f));

        // Stars live on a grid over the directions: each cell may hold one, at a place and
        // brightness of its own, and every texel near it, on whichever face, sees the same star.
        f32 Starlight(vec3 direction, f32 texel_angle)
        {
            constexpr f32 cells = 48.0f;
            const vec3 grid = direction * cells;
            const glm::ivec3 base(glm::floor(grid));
            f32 light = 0.0f;
            for (int dz = -1; dz <= 1; ++dz)
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx)
                    {
                        const glm::ivec3 cell = base + glm::ivec3(dx, dy, dz);
                        // About 7 cells in 100 hold a star.
                        if (paint::Hash(cell.x, cell.y, cell.z) > 0.07f) continue;
                        const vec3 jitter(paint::Hash(cell.x, cell.y, cell.z + 101), paint::Hash(cell.x + 7, cell.y, cell.z + 202),
                                          paint::Hash(cell.x, cell.y + 13, cell.z + 303));
                        const vec3 star = glm::normalize((vec3(cell) + jitter) / cells);
                        // Rounding can push the dot product just past 1, where acos would give
                        // NaN; hence the clamp.
                        const f32 angle = std::acos(std::clamp(glm::dot(star, direction), -1.0f, 1.0f));
                        // The radius follows the texel's width, 0.6 to 1.8 texels, so stars stay
                        // small points at any face size.
                        const f32 size = texel_angle * (0.6f + 1.2f * paint::Hash(cell.x + 3, cell.y + 5, cell.z + 404));
                        light += std::exp(-(angle * angle) / (size * size)) * (0.4f + 0.6f * paint::Hash(cell.z, cell.x, cell.y));
                    }
            return light;
        }

        vec4 NightSky(vec3 direction, f32 texel_angle)
        {
            const f32 up = direction.y;
            // Deep blue overhead to a warm violet glow at the horizon; below it the room's dark.
            vec4 colour = up >= 0.0f ? paint::Mix(paint::Rgb(0x3A2A66), paint::Rgb(0x070B24), std::pow(up, 0.6f))
                                     : paint::Mix(paint::Rgb(0x3A2A66), paint::Rgb(0x05060F), std::min(1.0f, -up * 3.0f));
            const f32 clouds = paint::Fractal(direction * 2.5f + vec3(3.0f), 5) * 0.5f + 0.5f;
            // The clouds gather in a soft belt around up = 0.18; at the horizon the belt has
            // fallen to about 0.37.
            const f32 band = std::exp(-std::pow((up - 0.18f) / 0.18f, 2.0f));
            colour = paint::Mix(colour, paint::Rgb(0x6A4E9C), std::clamp((clouds - 0.45f) * 2.5f, 0.0f, 1.0f) * band * 0.55f);

            // Stars fade in from the horizon and reach full strength at up = 1/6. Overlapping ones
            // can add up beyond 1, so their sum is capped below.
            const f32 above = std::clamp(up * 6.0f, 0.0f, 1.0f);
            colour += vec4(vec3(1.0f, 0.95f, 0.85f) * std::min(1.0f, Starlight(direction, texel_angle)) * above * (1.0f - band * 0.5f), 0.0f);

            // A crescent moon with a soft halo.
            const f32 moon = std::acos(std::clamp(glm::dot(direction, moon_direction), -1.0f, 1.0f));
            colour += vec4(paint::Rgb(0xFFE9B0)) * std::exp(-moon * moon / 0.02f) * 0.35f * vec4(1, 1, 1, 0);
            const vec3 bite = glm::normalize(moon_direction + vec3(-0.04f, 0.03f, 0.0f));
            const f32 bitten = std::acos(std::clamp(glm::dot(direction, bite), -1.0f, 1.0f));
            // Angles divided by the texel's angle become texels, which gives Inside an edge one
            // texel wide. The second disc, shifted by about 0.05 radians, cuts the crescent out of
            // the first.
            const f32 disc = paint::Inside((moon - 0.07f) / texel_angle) * (1.0f - paint::Inside((bitten - 0.065f) / texel_angle));
            colour = paint::Mix(colour, paint::Rgb(0xFFF2C8), disc);
            colour.a = 1.0f;
            return colour;
        }
    }

    glm::vec3 CubeFaceDirection(int face, f32 s, f32 t)
    {
        // Maps 0..1 to -1..1, with t running downwards. The result reaches the cube's surface and
        // is not normalised: the middle of face 4 gives (0, 0, 1), a corner has length 1.73.
        const f32 sc = 2.0f * s - 1.0f, tc = 2.0f * t - 1.0f;
        switch (face)
        {
        case 0: return {1.0f, -tc, -sc};
        case 1: return {-1.0f, -tc, sc};
        case 2: return {sc, 1.0f, tc};
        case 3: return {sc, -1.0f, -tc};
        case 4: return {sc, -tc, 1.0f};
        default: return {-sc, -tc, -1.0f};
        }
    }

    rgba_image PaintSkyboxFace(int face, u32 size)
    {
        // About how wide one texel is seen from the centre: the face spans a quarter turn.
        const f32 texel_angle = 1.5707964f / size;
        return paint::Fill(size, size, [&](vec2 p) {
            return NightSky(glm::normalize(CubeFaceDirection(face, p.x / size, p.y / size)), texel_angle);
        });
    }
}
