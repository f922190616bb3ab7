/*
 * Turns a colour function into a picture and supplies the parts such functions are made of. Fill
 * passes in each pixel's centre; shape functions return signed distances in pixels, Inside turns a
 * distance into coverage, and Mix or Over lays the colour on. Fractal and Hash add grain and
 * scatter that depend on their arguments alone, so a picture comes out the same on every run.
 */
#include "paint.h"

#define STB_PERLIN_IMPLEMENTATION
#include <stb/stb_perlin.h>

#include <glm/common.hpp>
#include <glm/geometric.hpp>
#include <glm/gtc/constants.hpp>

#include <algorithm>
#include <cmath>

namespace corvane::authoring::paint
{
    rgba_image Fill(u32 width, u32 height, const shader& colour)
    {
        rgba_image image(width, height);
        for (u32 y = 0; y < height; ++y)
            for (u32 x = 0; x < width; ++x) image.Set(x, y, colour({x + 0.5f, y + 0.5f}));
        return image;
    }

    glm::vec4 Rgb(u32 hex, f32 alpha)
    {
        return {((hex >> 16) & 0xFF) / 255.0f, ((hex >> 8) & 0xFF) / 255.0f, (hex & 0xFF) / 255.0f, alpha};
    }

    glm::vec4 Mix(glm::vec4 a, glm::vec4 b, f32 t)
    {
        return a + (b - a) * t;
    }

    glm::vec4 Over(glm::vec4 destination, glm::vec4 source, f32 coverage)
    {
        const f32 a = std::clamp(source.a * coverage, 0.0f, 1.0f);
        const f32 out_alpha = a + destination.a * (1.0f - a);
        if (out_alpha <= 0.0f) return glm::vec4(0.0f);
        // Colours are kept without alpha multiplied in, so the weighted sum is divided by the new
        // alpha. White at coverage 0.5 over a transparent pixel stays pure white with alpha 0.5,
        // without a dark fringe.
        const glm::vec3 rgb = (glm::vec3(source) * a + glm::vec3(destination) * destination.a * (1.0f - a)) / out_alpha;
        return {rgb, out_alpha};
    }

    f32 Inside(f32 distance, f32 softness)
    {
        // Coverage is 0.5 on the edge itself; with softness 3 it falls from 1 at -1.5 to 0 at 1.5.
        // The lower limit keeps a softness of 0 from dividing by zero.
        return std::clamp(0.5f - distance / std::max(softness, 1e-3f), 0.0f, 1.0f);
    }

    f32 CircleDistance(glm::vec2 p, glm::vec2 centre, f32 radius)
    {
        return glm::length(p - centre) - radius;
    }

    f32 RoundedRectDistance(glm::vec2 p, glm::vec2 centre, glm::vec2 half, f32 radius)
    {
        // By symmetry one quadrant is enough: q is the offset from the centre of the corner's arc.
        // The length below counts outside that centre, the min term where both parts of q are
        // negative.
        const glm::vec2 q = glm::abs(p - centre) - half + glm::vec2(radius);
        return glm::length(glm::max(q, glm::vec2(0.0f))) + std::min(std::max(q.x, q.y), 0.0f) - radius;
    }

    f32 StarDistance(glm::vec2 p, glm::vec2 centre, f32 radius)
    {
        // Folded into one of ten wedges, the star's edge is a single straight segment.
        constexpr f32 pi = glm::pi<f32>();
        const glm::vec2 d = p - centre;
        // The star lies within the circle through its tips, so the distance to that circle is
        // less than the star's: well outside it, where the star covers nothing, it serves, and
        // most pixels of a starry picture cost no trigonometry.
        if (const f32 beyond_tips = glm::length(d) - radius; beyond_tips > 1.0f) return beyond_tips;
        f32 angle = std::atan2(d.x, -d.y);
        const f32 wedge = pi / 5.0f;
        angle = std::abs(std::fmod(std::abs(angle), 2.0f * wedge) - wedge);
        const glm::vec2 q = glm::length(d) * glm::vec2(std::sin(angle), std::cos(angle));
        const glm::vec2 tip(0.0f, radius);
        const glm::vec2 notch = 0.45f * radius * glm::vec2(std::sin(wedge), std::cos(wedge));
        const glm::vec2 edge = notch - tip;
        const f32 along = std::clamp(glm::dot(q - tip, edge) / glm::dot(edge, edge), 0.0f, 1.0f);
        const f32 distance = glm::length(q - tip - edge * along);
        // The sign tells the side of the edge: the star's centre gives radius * edge.x, which is
        // positive, so the inside comes out negative.
        const f32 side = (q.x - tip.x) * edge.y - (q.y - tip.y) * edge.x;
        return side > 0.0f ? -distance : distance;
    }

    namespace
    {
        f32 SegmentDistance(glm::vec2 p, glm::vec2 a, glm::vec2 b)
        {
            const glm::vec2 ab = b - a;
            // The ends must differ, or this divides zero by zero.
            const f32 along = std::clamp(glm::dot(p - a, ab) / glm::dot(ab, ab), 0.0f, 1.0f);
            return glm::length(p - a - ab * along);
        }
    }

    f32 SnowflakeDistance(glm::vec2 p, glm::vec2 centre, f32 radius)
    {
        // Folded into one of twelve half-wedges, the flake is one arm along the wedge's middle
        // line (q.y) with the branches on one side of it (q.x >= 0) and a hexagonal heart.
        constexpr f32 pi = glm::pi<f32>();
        const glm::vec2 d = p - centre;
        const f32 wedge = pi / 3.0f;
        const f32 angle = std::atan2(d.x, -d.y);
        // Rounding picks the nearest arm and abs mirrors its two sides: 70 degrees folds to 10,
        // and so does 50.
        const f32 folded = std::abs(angle - wedge * std::round(angle / wedge));
        const glm::vec2 q = glm::length(d) * glm::vec2(std::sin(folded), std::cos(folded));

        const f32 arm = SegmentDistance(q, {0.0f, 0.0f}, {0.0f, radius}) - 0.085f * radius;
        const glm::vec2 branching(std::sin(wedge), std::cos(wedge));
        const f32 inner = SegmentDistance(q, {0.0f, 0.42f * radius}, glm::vec2(0.0f, 0.42f * radius) + 0.3f * radius * branching) - 0.065f * radius;
        const f32 outer = SegmentDistance(q, {0.0f, 0.68f * radius}, glm::vec2(0.0f, 0.68f * radius) + 0.2f * radius * branching) - 0.06f * radius;
        // The hexagonal heart has its corners on the arms.
        const f32 heart = glm::length(q) * std::cos(wedge / 2.0f - folded) - 0.17f * radius;
        return std::min({arm, inner, outer, heart});
    }

    f32 Noise(glm::vec3 p, int wrap_x, int wrap_y)
    {
        return stb_perlin_noise3(p.x, p.y, p.z, wrap_x, wrap_y, 0);
    }

    f32 Fractal(glm::vec3 p, int octaves, int wrap_x, int wrap_y)
    {
        f32 sum = 0.0f, weight = 0.5f, total = 0.0f;
        for (int i = 0; i < octaves; ++i)
        {
            sum += Noise(p, wrap_x, wrap_y) * weight;
            total += weight;
            p = glm::vec3(p.x * 2.0f, p.y * 2.0f, p.z * 2.0f + 17.0f);
            // The period doubles with the frequency, so each octave still closes at the picture's
            // border. Beyond 256 it stays there: a span of 512 holds two whole periods.
            wrap_x = wrap_x ? std::min(wrap_x * 2, 256) : 0;
            wrap_y = wrap_y ? std::min(wrap_y * 2, 256) : 0;
            weight *= 0.5f;
        }
        // Dividing by the weights used (0.875 for three octaves) keeps the range of a single
        // octave; octaves must be at least 1.
        return sum / total;
    }

    f32 Hash(int x, int y, int z)
    {
        // Unsigned arithmetic wraps, so negative cells are fine; the low 24 bits give a result
        // below 1.
        u32 h = static_cast<u32>(x) * 374761393u + static_cast<u32>(y) * 668265263u + static_cast<u32>(z) * 2147483647u;
        h = (h ^ (h >> 13)) * 1274126177u;
        h ^= h >> 16;
        return (h & 0xFFFFFF) / static_cast<f32>(0x1000000);
    }
}
