/*
 * Builds the vertex data of the built-in shapes on the CPU, without touching GL. The quad and the
 * screen are put together from flat vertices and numbered in list order, while the sky-box cube is
 * a bare table of positions. The asset manager uploads all three and picks the primitive mode,
 * which has to match the vertex order chosen here.
 */
#include "assets/built_in_models.h"

namespace corvane::assets
{
    namespace
    {
        // Built-in models carry no skinning: bone ids and weights stay zero.
        vertex Flat(glm::vec3 position, glm::vec2 tex_coords, glm::vec3 tangent, glm::vec3 bitangent)
        {
            vertex v{};
            v.position = position;
            // One normal serves both shapes, since their vertices all lie in the z = 0 plane.
            v.normal = {0.0f, 0.0f, 1.0f};
            v.tex_coords = tex_coords;
            v.tangent = tangent;
            v.bitangent = bitangent;
            return v;
        }

        mesh Indexed(std::initializer_list<vertex> vertices)
        {
            mesh built;
            built.vertices = vertices;
            // Indices simply count up, so six vertices get 0 to 5 and a shared corner is listed
            // twice. The u16 counter needs lists shorter than 65,536 vertices, or it would wrap
            // and never reach the end.
            for (u16 i = 0; i < built.vertices.size(); ++i) built.indices.push_back(i);
            built.index_count = static_cast<u32>(built.indices.size());
            return built;
        }
    }

    mesh QuadMesh()
    {
        // The tangent and bitangent follow the directions in which u and v grow: u is x + 0.5 and
        // v is y + 0.5. Changing the texture coordinates means changing these too.
        const glm::vec3 t{1.0f, 0.0f, 0.0f};
        const glm::vec3 b{0.0f, 1.0f, 0.0f};
        return Indexed({
            Flat({-0.5f, 0.5f, 0.0f}, {0.0f, 1.0f}, t, b),
            Flat({-0.5f, -0.5f, 0.0f}, {0.0f, 0.0f}, t, b),
            Flat({0.5f, -0.5f, 0.0f}, {1.0f, 0.0f}, t, b),
            Flat({-0.5f, 0.5f, 0.0f}, {0.0f, 1.0f}, t, b),
            Flat({0.5f, -0.5f, 0.0f}, {1.0f, 0.0f}, t, b),
            Flat({0.5f, 0.5f, 0.0f}, {1.0f, 1.0f}, t, b),
        });
    }

    mesh ScreenMesh()
    {
        // As a strip, vertices 0, 1, 2 and then 1, 2, 3 form the two triangles, so the order
        // matters. The tangents are zero, which leaves no basis for normal mapping.
        const glm::vec3 none{0.0f};
        return Indexed({
            Flat({-1.0f, 1.0f, 0.0f}, {0.0f, 1.0f}, none, none),
            Flat({-1.0f, -1.0f, 0.0f}, {0.0f, 0.0f}, none, none),
            Flat({1.0f, 1.0f, 0.0f}, {1.0f, 1.0f}, none, none),
            Flat({1.0f, -1.0f, 0.0f}, {1.0f, 0.0f}, none, none),
        });
    }

    const skybox_positions& SkyboxCubePositions()
    {
        static const skybox_positions positions{{
            // back (z = -1)
            {-1, 1, -1}, {-1, -1, -1}, {1, -1, -1}, {1, -1, -1}, {1, 1, -1}, {-1, 1, -1},
            // left (x = -1)
            {-1, -1, 1}, {-1, -1, -1}, {-1, 1, -1}, {-1, 1, -1}, {-1, 1, 1}, {-1, -1, 1},
            // right (x = 1)
            {1, -1, -1}, {1, -1, 1}, {1, 1, 1}, {1, 1, 1}, {1, 1, -1}, {1, -1, -1},
            // front (z = 1)
            {-1, -1, 1}, {-1, 1, 1}, {1, 1, 1}, {1, 1, 1}, {1, -1, 1}, {-1, -1, 1},
            // top (y = 1)
            {-1, 1, -1}, {1, 1, -1}, {1, 1, 1}, {1, 1, 1}, {-1, 1, 1}, {-1, 1, -1},
            // bottom (y = -1)
            {-1, -1, -1}, {-1, -1, 1}, {1, -1, -1}, {1, -1, -1}, {-1, -1, 1}, {1, -1, 1},
        }};
        // The table is static, so the returned reference stays valid after the call.
        return positions;
    }
}
