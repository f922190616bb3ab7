#pragma once
#include "nui_model.h"

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include <functional>
#include <optional>

namespace corvane::authoring
{
    // The part of a texture a shape's coordinates span.
    struct uv_rect
    {
        glm::vec2 min{0.0f};
        glm::vec2 max{1.0f};
    };

    // Where a shape goes and what it is bound to: the transform places it in model space, the
    // bone (when not negative) moves it whole, as the rigid parts of a toy move.
    struct placement
    {
        glm::mat4 transform{1.0f};
        uv_rect uv;
        int bone = -1;
    };

    // A point of a parametric surface; its texture coordinates are its grid place (u, v)
    // unless given.
    struct surface_point
    {
        glm::vec3 position;
        glm::vec3 normal;
        std::optional<glm::vec2> uv;
    };

    // Builds one mesh from simple shapes. Triangles face the way their normals point (counter-
    // clockwise seen from outside), so culling and shadows treat every shape alike; tangents
    // follow the texture coordinates and are worked out once the mesh is complete.
    class mesh_builder
    {
    public:
        // A grid of (columns + 1) x (rows + 1) points over u and v in 0..1, texture
        // coordinates spanning the placement's rectangle (v = 0 at its top).
        void Surface(int columns, int rows, const std::function<surface_point(f32 u, f32 v)>& at, const placement& where);

        // An axis-aligned box of the given half sizes, centred on the origin. Each face is cut
        // into tiles that each span the whole texture rectangle (tiles per x, y and z side), so
        // a large box repeats its texture without relying on texture wrapping.
        void Box(glm::vec3 half, const placement& where, glm::ivec3 tiles = glm::ivec3(1));

        // A box whose edges and corners are rounded with the given radius.
        void RoundedBox(glm::vec3 half, f32 radius, const placement& where, int steps = 6);

        // An ellipsoid of the given radii.
        void Ellipsoid(glm::vec3 radii, const placement& where, int segments = 20, int rings = 12);

        // A cylinder along y from -half_height to +half_height, with caps.
        void Cylinder(f32 radius, f32 half_height, const placement& where, int segments = 24);

        // A cone along y, base at -half_height, tip at +half_height, with a base cap.
        void Cone(f32 radius, f32 half_height, const placement& where, int segments = 24);

        // A wedge filling the box of the given half sizes: its floor is the whole bottom, its
        // back wall stands at -z, and its slope falls from the top of that wall to the floor at +z.
        void Wedge(glm::vec3 half, const placement& where);

        // Half a cylinder lying along z, flat side down: the top half of a disc of the given
        // radius, extruded from -half_depth to +half_depth.
        void HalfDisc(f32 radius, f32 half_depth, const placement& where, int segments = 24);

        bool Empty() const { return vertices.empty(); }
        std::size_t VertexCount() const { return vertices.size(); }

        // The mesh with its material; the builder is emptied.
        nui_mesh Finish(nui_material material);

    private:
        void Quad(glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec3 d, const placement& where);
        void Triangle(u32 a, u32 b, u32 c);
        u32 Add(glm::vec3 position, glm::vec3 normal, glm::vec2 uv, const placement& where);

        std::vector<nui_vertex> vertices;
        std::vector<u16> indices;
    };
}
