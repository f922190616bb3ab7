/*
 * Turns simple shapes into one indexed triangle list with normals, texture coordinates and
 * tangents. Curved and rounded shapes sample a formula over a grid through Surface, flat ones
 * mostly go through Quad, and both end in Add, which places a vertex, and Triangle, which settles
 * the winding from the normals Add stored. Vertices must therefore be added before the triangles
 * that name them. Shapes pile up in the shared vertex and index lists until Finish works out the
 * tangents, hands both lists over and leaves the builder empty.
 */
#include "mesh_builder.h"

#include <glm/common.hpp>
#include <glm/geometric.hpp>
#include <glm/gtc/constants.hpp>
#include <glm/mat3x3.hpp>
#include <glm/matrix.hpp>

#include <algorithm>
#include <cmath>

namespace corvane::authoring
{
    namespace
    {
        constexpr f32 pi = glm::pi<f32>();

        // A triangle this small has no facing and would only give the rasteriser slivers.
        constexpr f32 degenerate_area = 1e-12f;

        // Expects a unit vector. The helper axis switches to y once n lies within 0.9 of the x
        // axis, because the cross product of near-parallel vectors shrinks towards zero and could
        // not be normalised.
        glm::vec3 AnyPerpendicular(glm::vec3 n)
        {
            const glm::vec3 other = std::abs(n.x) < 0.9f ? glm::vec3(1, 0, 0) : glm::vec3(0, 1, 0);
            return glm::normalize(glm::cross(other, n));
        }
    }

    u32 mesh_builder::Add(glm::vec3 position, glm::vec3 normal, glm::vec2 uv, const placement& where)
    {
        nui_vertex vertex;
        vertex.position = glm::vec3(where.transform * glm::vec4(position, 1.0f));
        // The inverse transpose keeps normals perpendicular under uneven scaling: with a scale of
        // (1, 2, 1) the normal (0.707, 0.707, 0) becomes (0.894, 0.447, 0). The transform must be
        // invertible, so no axis may be scaled to zero.
        const glm::mat3 normal_matrix = glm::transpose(glm::inverse(glm::mat3(where.transform)));
        const glm::vec3 n = normal_matrix * normal;
        vertex.normal = glm::length(n) > 0.0f ? glm::normalize(n) : glm::vec3(0, 1, 0);
        // The clamp keeps rounding errors in a shape's coordinates from reaching outside its
        // rectangle. In a rectangle whose u runs from 0.5 to 1, a u of 0.5 lands on 0.75.
        vertex.uv = where.uv.min + glm::clamp(uv, 0.0f, 1.0f) * (where.uv.max - where.uv.min);
        if (where.bone >= 0)
        {
            vertex.bone_ids = glm::ivec4(where.bone, 0, 0, 0);
            vertex.bone_weights = glm::vec4(1.0f, 0.0f, 0.0f, 0.0f);
        }
        vertices.push_back(vertex);
        return static_cast<u32>(vertices.size() - 1);
    }

    // Winding follows the vertex normals, so every shape may list its corners in whichever
    // order is convenient.
    void mesh_builder::Triangle(u32 a, u32 b, u32 c)
    {
        const glm::vec3 pa = vertices[a].position, pb = vertices[b].position, pc = vertices[c].position;
        const glm::vec3 face = glm::cross(pb - pa, pc - pa);
        // The squared length of the cross product is compared, so a triangle goes when that length
        // is below 1e-6, an area of 5e-7. Its vertices stay in the list, and later indices remain
        // valid.
        if (glm::dot(face, face) < degenerate_area) return;
        const glm::vec3 outward = vertices[a].normal + vertices[b].normal + vertices[c].normal;
        // Positions and normals are both already transformed here, so a mirroring transform also
        // ends up counter-clockwise from outside.
        if (glm::dot(face, outward) < 0.0f) std::swap(b, c);
        indices.insert(indices.end(), {static_cast<u16>(a), static_cast<u16>(b), static_cast<u16>(c)});
    }

    void mesh_builder::Surface(int columns, int rows, const std::function<surface_point(f32, f32)>& at, const placement& where)
    {
        // Indices count from the vertices already present, which lets many shapes share one mesh.
        // Both columns and rows must be at least 1, since the grid place is divided by them.
        const u32 first = static_cast<u32>(vertices.size());
        for (int row = 0; row <= rows; ++row)
            for (int column = 0; column <= columns; ++column)
            {
                const f32 u = static_cast<f32>(column) / columns;
                const f32 v = static_cast<f32>(row) / rows;
                const surface_point point = at(u, v);
                Add(point.position, point.normal, point.uv.value_or(glm::vec2(u, v)), where);
            }
        // Rows are columns + 1 points long: with 2 columns and 1 row, index(1, 1) is first + 4. On
        // a closed shape the last column repeats the positions of the first with u = 1, so the
        // texture does not run backwards across the seam.
        const auto index = [&](int column, int row) { return first + static_cast<u32>(row * (columns + 1) + column); };
        for (int row = 0; row < rows; ++row)
            for (int column = 0; column < columns; ++column)
            {
                // Where a row shrinks to a point, as at a pole or a cone's tip, one of the two
                // triangles has no area and Triangle drops it, leaving a clean fan.
                Triangle(index(column, row), index(column + 1, row), index(column + 1, row + 1));
                Triangle(index(column, row), index(column + 1, row + 1), index(column, row + 1));
            }
    }

    // Corners from the top left, clockwise as seen from outside, which fixes the outward normal.
    void mesh_builder::Quad(glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec3 d, const placement& where)
    {
        // Worked out before the transform, which Add then applies. The corners a, b and d must not
        // lie on one line, or there is no normal to normalise. Each quad has four vertices of its
        // own, so edges between quads stay sharp.
        const glm::vec3 normal = glm::normalize(glm::cross(d - a, b - a));
        const u32 ia = Add(a, normal, {0, 0}, where);
        const u32 ib = Add(b, normal, {1, 0}, where);
        const u32 ic = Add(c, normal, {1, 1}, where);
        const u32 id = Add(d, normal, {0, 1}, where);
        Triangle(ia, ib, ic);
        Triangle(ia, ic, id);
    }

    namespace
    {
        // The six faces of a box: outward normal, then the directions that run right and up
        // across the face as it is seen from outside (up is +y on the sides).
        struct box_face
        {
            glm::vec3 normal, right, up;
        };
        // In each row right x up equals the normal. Box depends on this, because Quad derives the
        // normal from the corners alone; a row that broke it would face inwards.
        constexpr box_face box_faces[] = {
            {{1, 0, 0}, {0, 0, -1}, {0, 1, 0}},  {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
            {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}},   {{0, 0, -1}, {-1, 0, 0}, {0, 1, 0}},
            {{0, 1, 0}, {1, 0, 0}, {0, 0, -1}},  {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}},
        };

        // Meant for directions along a single axis; the sign is ignored, so the result can index
        // half sizes and tile counts.
        int AxisOf(glm::vec3 direction)
        {
            return direction.x != 0 ? 0 : direction.y != 0 ? 1 : 2;
        }
    }

    void mesh_builder::Box(glm::vec3 half, const placement& where, glm::ivec3 tiles)
    {
        for (const box_face& face : box_faces)
        {
            const int right_axis = AxisOf(face.right), up_axis = AxisOf(face.up);
            // A tile count of zero or less counts as one. The tiles {8, 1, 8} give 64 quads on the
            // top and on the bottom and 8 on each side, 160 in all.
            const int across = std::max(1, tiles[right_axis]), down = std::max(1, tiles[up_axis]);
            const glm::vec3 centre = face.normal * half[AxisOf(face.normal)];
            const glm::vec3 right = face.right * half[right_axis];
            const glm::vec3 up = face.up * half[up_axis];
            for (int ty = 0; ty < down; ++ty)
                for (int tx = 0; tx < across; ++tx)
                {
                    // Tile corners from the face's top left, in steps of 2 / tiles of a half size.
                    const auto corner = [&](int x, int y) {
                        return centre + right * (-1.0f + 2.0f * x / across) + up * (1.0f - 2.0f * y / down);
                    };
                    Quad(corner(tx, ty), corner(tx + 1, ty), corner(tx + 1, ty + 1), corner(tx, ty + 1), where);
                }
        }
    }

    void mesh_builder::RoundedBox(glm::vec3 half, f32 radius, const placement& where, int steps)
    {
        // Capping the radius at the smallest half size keeps the core from turning inside out,
        // which the clamp below needs. At the cap the flat middle has no width and its cells are
        // dropped.
        const f32 r = std::min({radius, half.x, half.y, half.z});
        const glm::vec3 core = half - glm::vec3(r);
        // Each face is a grid dense at its rim, where the rounding bends, and one step across
        // its flat middle; every grid point is pushed onto the rounded surface.
        const int segments = 2 * steps + 1;
        // Maps 0..1 to a place between -extent and extent. With extent 0.5, radius 0.06 and 3
        // steps there are 7 segments, and the points fall at -0.5, -0.48, -0.46, -0.44, then 0.44
        // and on to 0.5. The middle formula meets both rims exactly, so a k slightly off a whole
        // number does no harm. At least one step is needed.
        const auto warp = [&](f32 t, f32 extent) {
            const f32 k = t * segments;
            if (k <= steps) return -extent + r * (k / steps);
            if (k >= steps + 1) return extent - r * ((segments - k) / steps);
            return (-extent + r) + (k - steps) * 2.0f * (extent - r);
        };
        for (const box_face& face : box_faces)
        {
            const int right_axis = AxisOf(face.right), up_axis = AxisOf(face.up), normal_axis = AxisOf(face.normal);
            Surface(segments, segments, [&](f32 u, f32 v) {
                const f32 across = warp(u, half[right_axis]), down = warp(v, half[up_axis]);
                const glm::vec3 on_box = face.normal * half[normal_axis] + face.right * across + face.up * -down;
                // The nearest core point is the centre of the rounding. On the flat part the
                // offset is the face normal times r, so the point stays put; with half sizes 0.5
                // and radius 0.06 the corner moves from 0.5 to about 0.475 on each axis.
                // Neighbouring faces compute the same points and normals along a shared edge, so
                // they join without a gap or crease.
                const glm::vec3 inner = glm::clamp(on_box, -core, core);
                const glm::vec3 offset = on_box - inner;
                const glm::vec3 n = glm::length(offset) > 0.0f ? glm::normalize(offset) : face.normal;
                // The texture lies flat across the face, undistorted by the dense rim.
                const glm::vec2 uv(0.5f + 0.5f * across / half[right_axis], 0.5f + 0.5f * down / half[up_axis]);
                return surface_point{inner + n * r, n, uv};
            }, where);
        }
    }

    void mesh_builder::Ellipsoid(glm::vec3 radii, const placement& where, int segments, int rings)
    {
        Surface(segments, rings, [&](f32 u, f32 v) {
            const f32 around = 2.0f * pi * u, down = pi * v;
            const glm::vec3 unit(std::sin(down) * std::sin(around), std::cos(down), std::sin(down) * std::cos(around));
            // Dividing by the radii tilts the normal towards the shorter axes, as the stretched
            // surface requires; the unit direction itself would only suit a sphere. No radius may
            // be zero.
            return surface_point{unit * radii, glm::normalize(unit / radii)};
        }, where);
    }

    void mesh_builder::Cylinder(f32 radius, f32 half_height, const placement& where, int segments)
    {
        Surface(segments, 1, [&](f32 u, f32 v) {
            const f32 around = 2.0f * pi * u;
            const glm::vec3 out(std::sin(around), 0.0f, std::cos(around));
            return surface_point{out * radius + glm::vec3(0, half_height * (1.0f - 2.0f * v), 0), out};
        }, where);
        // The caps are grids of their own, so the rim keeps a sharp edge. Their v runs from the
        // centre to the rim, and flat lays the disc into the middle of the texture rectangle.
        for (const f32 side : {1.0f, -1.0f})
            Surface(segments, 1, [&](f32 u, f32 v) {
                const f32 around = 2.0f * pi * u;
                const glm::vec3 out(std::sin(around), 0.0f, std::cos(around));
                const glm::vec2 flat(0.5f + 0.5f * out.x * v, 0.5f + 0.5f * out.z * v);
                return surface_point{out * radius * v + glm::vec3(0, half_height * side, 0), glm::vec3(0, side, 0), flat};
            }, where);
    }

    void mesh_builder::Cone(f32 radius, f32 half_height, const placement& where, int segments)
    {
        const f32 height = 2.0f * half_height;
        Surface(segments, 1, [&](f32 u, f32 v) {
            const f32 around = 2.0f * pi * u;
            const glm::vec3 out(std::sin(around), 0.0f, std::cos(around));
            // Perpendicular to the slope, which drops by height while moving out by radius. A
            // radius of 0.5 and a height of 1 give 0.894 outwards and 0.447 up. The tip has one
            // vertex per column, each with its own normal.
            const glm::vec3 normal = glm::normalize(out * height + glm::vec3(0, radius, 0));
            return surface_point{out * radius * v + glm::vec3(0, half_height - height * v, 0), normal};
        }, where);
        Surface(segments, 1, [&](f32 u, f32 v) {
            const f32 around = 2.0f * pi * u;
            const glm::vec3 out(std::sin(around), 0.0f, std::cos(around));
            const glm::vec2 flat(0.5f + 0.5f * out.x * v, 0.5f + 0.5f * out.z * v);
            return surface_point{out * radius * v + glm::vec3(0, -half_height, 0), glm::vec3(0, -1, 0), flat};
        }, where);
    }

    void mesh_builder::Wedge(glm::vec3 half, const placement& where)
    {
        const glm::vec3 h = half;
        // Floor, back wall and slope, each seen from outside.
        Quad({-h.x, -h.y, h.z}, {h.x, -h.y, h.z}, {h.x, -h.y, -h.z}, {-h.x, -h.y, -h.z}, where);
        Quad({h.x, h.y, -h.z}, {-h.x, h.y, -h.z}, {-h.x, -h.y, -h.z}, {h.x, -h.y, -h.z}, where);
        Quad({-h.x, h.y, -h.z}, {h.x, h.y, -h.z}, {h.x, -h.y, h.z}, {-h.x, -h.y, h.z}, where);
        // Both ends list their corners in the same order although they face opposite ways;
        // Triangle turns round whichever needs it.
        for (const f32 side : {-1.0f, 1.0f})
        {
            const glm::vec3 normal(side, 0, 0);
            const u32 top = Add({side * h.x, h.y, -h.z}, normal, {0, 0}, where);
            const u32 back = Add({side * h.x, -h.y, -h.z}, normal, {0, 1}, where);
            const u32 front = Add({side * h.x, -h.y, h.z}, normal, {1, 1}, where);
            Triangle(top, back, front);
        }
    }

    void mesh_builder::HalfDisc(f32 radius, f32 half_depth, const placement& where, int segments)
    {
        Surface(segments, 1, [&](f32 u, f32 v) {
            // Half a turn, from +x over the top to -x. The shape fills y from 0 to radius and is
            // not centred on the origin, so a caller that wants it centred must shift it.
            const f32 angle = pi * u;
            const glm::vec3 out(std::cos(angle), std::sin(angle), 0.0f);
            return surface_point{out * radius + glm::vec3(0, 0, half_depth * (1.0f - 2.0f * v)), out};
        }, where);
        for (const f32 side : {1.0f, -1.0f})
            Surface(segments, 1, [&](f32 u, f32 v) {
                const f32 angle = pi * u;
                const glm::vec3 out(std::cos(angle), std::sin(angle), 0.0f);
                const glm::vec2 flat(0.5f + 0.5f * out.x * v, 1.0f - out.y * v);
                return surface_point{out * radius * v + glm::vec3(0, 0, half_depth * side), glm::vec3(0, 0, side), flat};
            }, where);
        Quad({-radius, 0, half_depth}, {radius, 0, half_depth}, {radius, 0, -half_depth}, {-radius, 0, -half_depth}, where);
    }

    nui_mesh mesh_builder::Finish(nui_material material)
    {
        // Tangents follow the direction in which u grows across each triangle, averaged over
        // the triangles that share a vertex and made perpendicular to its normal.
        std::vector<glm::vec3> tangents(vertices.size(), glm::vec3(0.0f));
        std::vector<glm::vec3> bitangents(vertices.size(), glm::vec3(0.0f));
        for (std::size_t i = 0; i + 2 < indices.size(); i += 3)
        {
            const nui_vertex& a = vertices[indices[i]];
            const nui_vertex& b = vertices[indices[i + 1]];
            const nui_vertex& c = vertices[indices[i + 2]];
            const glm::vec3 e1 = b.position - a.position, e2 = c.position - a.position;
            const glm::vec2 d1 = b.uv - a.uv, d2 = c.uv - a.uv;
            const f32 determinant = d1.x * d2.y - d2.x * d1.y;
            // Without any texture area the direction of u is undefined and the division would blow
            // up. A placement whose rectangle is a single point skips all its triangles here.
            if (std::abs(determinant) < 1e-12f) continue;
            const glm::vec3 t = (e1 * d2.y - e2 * d1.y) / determinant;
            const glm::vec3 bt = (e2 * d1.x - e1 * d2.x) / determinant;
            for (int k = 0; k < 3; ++k)
            {
                tangents[indices[i + k]] += t;
                bitangents[indices[i + k]] += bt;
            }
        }
        for (std::size_t i = 0; i < vertices.size(); ++i)
        {
            const glm::vec3 n = vertices[i].normal;
            glm::vec3 t = tangents[i] - n * glm::dot(n, tangents[i]);
            // Vertices that gathered no tangent, such as those left by dropped triangles, still
            // get a usable one.
            t = glm::length(t) > 1e-6f ? glm::normalize(t) : AnyPerpendicular(n);
            // Records whether v runs with or against cross(n, t). On a quad facing +z, u grows
            // along +x and v downwards, so the sign is -1 and the bitangent points to -y.
            const f32 handedness = glm::dot(glm::cross(n, t), bitangents[i]) < 0.0f ? -1.0f : 1.0f;
            vertices[i].tangent = t;
            vertices[i].bitangent = glm::cross(n, t) * handedness;
        }

        nui_mesh mesh{std::move(vertices), std::move(indices), std::move(material)};
        // A moved-from vector has no promised contents, so clearing is what makes the builder
        // reusable.
        vertices.clear();
        indices.clear();
        return mesh;
    }
}
