/*
 * Builds wireframe shapes by appending point pairs to a caller's list, so two neighbouring entries
 * form one segment and an even-sized list stays even. The shapes add their lines through one small
 * helper, and nothing here clears the list, so calls accumulate. Boxes and wedges choose corners
 * by flags, while arrows and planes get their sideways axes from MakeBasis. A plane also draws its
 * normal by calling the arrow code.
 */
#include "renderer/debug_lines.h"

#include <glm/geometric.hpp>

#include <array>
#include <cmath>

namespace corvane::render
{
    namespace
    {
        void Segment(std::vector<glm::vec3>& points, glm::vec3 from, glm::vec3 to)
        {
            points.push_back(from);
            points.push_back(to);
        }
    }

    std::pair<glm::vec3, glm::vec3> MakeBasis(glm::vec3 direction)
    {
        // The direction must not be zero, since a zero vector has no unit form and the whole frame
        // is derived from n.
        const glm::vec3 n = glm::normalize(direction);
        // Swapping x and y with one sign flipped gives a vector at right angles to n: -y*x + x*y =
        // 0. For a direction along z that vector would be zero and could not be normalised, hence
        // the fixed axis. For n = (1, 0, 0), u is (0, 1, 0) and the cross product gives (0, 0, 1).
        const glm::vec3 u = (n.x == 0.0f && n.y == 0.0f) ? glm::vec3(0.0f, 1.0f, 0.0f) : glm::normalize(glm::vec3(-n.y, n.x, 0.0f));
        return {u, glm::normalize(glm::cross(n, u))};
    }

    void AppendSphere(std::vector<glm::vec3>& points, glm::vec3 centre, float r)
    {
        // 0.707 rather than 1/sqrt(2): the rings' diagonal points sit where they always have.
        const float k = 0.707f * r;
        // Points such as (h, k, h) stay on the sphere: 0.25 + 0.5 + 0.25 of r squared is r
        // squared, up to the rounding in k.
        const float h = 0.5f * r;
        using ring = std::array<glm::vec3, 8>;
        // In order: the upright rings in the xy and yz planes, two upright rings on the diagonals
        // between them, then the level rings at heights k, 0 and -k.
        const ring rings[] = {
            {{{0, r, 0}, {k, k, 0}, {r, 0, 0}, {k, -k, 0}, {0, -r, 0}, {-k, -k, 0}, {-r, 0, 0}, {-k, k, 0}}},
            {{{0, r, 0}, {0, k, k}, {0, 0, r}, {0, -k, k}, {0, -r, 0}, {0, -k, -k}, {0, 0, -r}, {0, k, -k}}},
            {{{0, r, 0}, {h, k, -h}, {k, 0, -k}, {h, -k, -h}, {0, -r, 0}, {-h, -k, h}, {-k, 0, k}, {-h, k, h}}},
            {{{0, r, 0}, {h, k, h}, {k, 0, k}, {h, -k, h}, {0, -r, 0}, {-h, -k, -h}, {-k, 0, -k}, {-h, k, -h}}},
            {{{0, k, -k}, {h, k, -h}, {k, k, 0}, {h, k, h}, {0, k, k}, {-h, k, h}, {-k, k, 0}, {-h, k, -h}}},
            {{{0, 0, -r}, {k, 0, -k}, {r, 0, 0}, {k, 0, k}, {0, 0, r}, {-k, 0, k}, {-r, 0, 0}, {-k, 0, -k}}},
            {{{0, -k, -k}, {h, -k, -h}, {k, -k, 0}, {h, -k, h}, {0, -k, k}, {-h, -k, h}, {-k, -k, 0}, {-h, -k, -h}}},
        };
        // The modulo closes each ring: point 7 is joined back to point 0.
        for (const ring& each : rings)
            for (std::size_t i = 0; i < each.size(); ++i) Segment(points, centre + each[i], centre + each[(i + 1) % each.size()]);
    }

    void AppendBox(std::vector<glm::vec3>& points, glm::vec3 a, glm::vec3 b)
    {
        // A false flag takes the coordinate of a, a true one that of b, so p(0, 1, 0) is (a.x,
        // b.y, a.z). Swapping a and b yields the same twelve edges.
        const auto p = [&](bool x, bool y, bool z) { return glm::vec3(x ? b.x : a.x, y ? b.y : a.y, z ? b.z : a.z); };
        // Uprights, then the x edges, then the z edges.
        Segment(points, p(0, 0, 0), p(0, 1, 0));
        Segment(points, p(1, 0, 0), p(1, 1, 0));
        Segment(points, p(0, 0, 1), p(0, 1, 1));
        Segment(points, p(1, 0, 1), p(1, 1, 1));
        Segment(points, p(0, 0, 0), p(1, 0, 0));
        Segment(points, p(0, 0, 1), p(1, 0, 1));
        Segment(points, p(0, 1, 0), p(1, 1, 0));
        Segment(points, p(0, 1, 1), p(1, 1, 1));
        Segment(points, p(0, 0, 0), p(0, 0, 1));
        Segment(points, p(1, 0, 0), p(1, 0, 1));
        Segment(points, p(0, 1, 0), p(0, 1, 1));
        Segment(points, p(1, 1, 0), p(1, 1, 1));
    }

    void AppendWedge(std::vector<glm::vec3>& points, glm::vec3 a, glm::vec3 b, wedge_side side)
    {
        // Here the order of a and b matters: b.y is the height of the ridge, so swapped corners
        // would turn the ramp over.
        const auto p = [&](bool x, bool y, bool z) { return glm::vec3(x ? b.x : a.x, y ? b.y : a.y, z ? b.z : a.z); };
        switch (side)
        {
        // The upright side stands at b.z and the slope runs down to a.z. The loop draws the
        // triangle at each x end, then the ridge and the foot of the slope join the two. The
        // bottom edge below the ridge is left out in all four cases, which makes eight edges
        // instead of a prism's nine.
        case wedge_side::north:
            for (bool x : {false, true})
            {
                Segment(points, p(x, 1, 1), p(x, 0, 1));
                Segment(points, p(x, 0, 1), p(x, 0, 0));
                Segment(points, p(x, 0, 0), p(x, 1, 1));
            }
            Segment(points, p(0, 1, 1), p(1, 1, 1));
            Segment(points, p(0, 0, 0), p(1, 0, 0));
            break;
        // The mirror of north: ridge at a.z, foot at b.z.
        case wedge_side::south:
            for (bool x : {false, true})
            {
                Segment(points, p(x, 1, 0), p(x, 0, 1));
                Segment(points, p(x, 0, 1), p(x, 0, 0));
                Segment(points, p(x, 0, 0), p(x, 1, 0));
            }
            Segment(points, p(0, 1, 0), p(1, 1, 0));
            Segment(points, p(0, 0, 1), p(1, 0, 1));
            break;
        // The triangles now stand at the two z ends, with the ridge at a.x and the foot at b.x.
        case wedge_side::east:
            for (bool z : {false, true})
            {
                Segment(points, p(0, 1, z), p(0, 0, z));
                Segment(points, p(0, 0, z), p(1, 0, z));
                Segment(points, p(1, 0, z), p(0, 1, z));
            }
            Segment(points, p(0, 1, 1), p(0, 1, 0));
            Segment(points, p(1, 0, 1), p(1, 0, 0));
            break;
        // The mirror of east: ridge at b.x, foot at a.x.
        case wedge_side::west:
            for (bool z : {false, true})
            {
                Segment(points, p(1, 1, z), p(0, 0, z));
                Segment(points, p(0, 0, z), p(1, 0, z));
                Segment(points, p(1, 0, z), p(1, 1, z));
            }
            Segment(points, p(1, 1, 0), p(1, 1, 1));
            Segment(points, p(0, 0, 0), p(0, 0, 1));
            break;
        }
    }

    void AppendArrow(std::vector<glm::vec3>& points, glm::vec3 start, glm::vec3 direction, float length, glm::vec3 offset)
    {
        constexpr float radius = 0.25f;
        constexpr float cone_length = 0.5f;
        constexpr float step = 0.15707964f; // a fortieth of a turn
        const glm::vec3 tip = start + direction * length + offset;
        Segment(points, start + offset, tip);

        const glm::vec3 b = glm::normalize(direction);
        // Plain names, not structured bindings: clang 14 cannot capture those in a lambda.
        const std::pair<glm::vec3, glm::vec3> basis = MakeBasis(b);
        const glm::vec3 u = basis.first;
        const glm::vec3 v = basis.second;
        // The cone reaches back over the last 0.5 of the shaft, measured along the unit direction
        // whatever the length of the shaft.
        const glm::vec3 base = tip - cone_length * b;
        float angle = 0.0f;
        const auto rim = [&](float theta) { return base + radius * std::cos(theta) * u + radius * std::sin(theta) * v; };
        for (int i = 0; i < 40; ++i)
        {
            const glm::vec3 here = rim(angle);
            angle += step;
            Segment(points, here, rim(angle));
            // Every second rim point is joined to the tip: 20 lines, besides 40 rim segments and
            // the shaft.
            if (i % 2 == 0) Segment(points, here, tip);
        }
    }

    void AppendPlane(std::vector<glm::vec3>& points, glm::vec3 normal, float distance, glm::vec3 offset)
    {
        constexpr float half_edge = 5.0f;
        const glm::vec3 centre = normal * distance + offset;
        const auto [u, v] = MakeBasis(normal);
        // The corners go round the square, so neighbours in the array share an edge.
        const glm::vec3 corners[] = {centre + half_edge * u + half_edge * v, centre + half_edge * u - half_edge * v,
                                     centre - half_edge * u - half_edge * v, centre - half_edge * u + half_edge * v};
        for (std::size_t i = 0; i < 4; ++i) Segment(points, corners[i], corners[(i + 1) % 4]);
        // The start is passed without the offset because AppendArrow adds it; passing centre would
        // shift the arrow twice.
        AppendArrow(points, normal * distance, glm::normalize(normal), 1.0f, offset);
    }
}
