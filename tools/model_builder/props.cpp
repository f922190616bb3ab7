#include "props.h"

#include "mesh_builder.h"
#include "model_materials.h"

#include <glm/gtc/constants.hpp>
#include <glm/gtc/matrix_transform.hpp>

namespace corvane::authoring
{
    namespace
    {
        using glm::vec3;
        constexpr f32 pi = glm::pi<f32>();

        placement At(vec3 position)
        {
            placement where;
            where.transform = glm::translate(glm::mat4(1.0f), position);
            return where;
        }

        nui_model OneMesh(mesh_builder& mesh, std::string_view texture)
        {
            nui_model model;
            model.meshes.push_back(mesh.Finish(TexturedMaterial(texture)));
            return model;
        }
    }

    nui_model BuildFloorTile()
    {
        mesh_builder mesh;
        mesh.Box(vec3(0.5f), {}, {8, 1, 8});
        return OneMesh(mesh, "Ground");
    }

    nui_model BuildWallSegment(int tiles_along, int tiles_up)
    {
        mesh_builder mesh;
        mesh.Box(vec3(0.5f), {}, {tiles_along, tiles_up, tiles_along});
        return OneMesh(mesh, "Wall");
    }

    nui_model BuildSquareBlock(std::string_view texture)
    {
        mesh_builder mesh;
        mesh.RoundedBox(vec3(0.5f), 0.06f, {}, 3);
        return OneMesh(mesh, texture);
    }

    nui_model BuildFlatBlock(std::string_view texture)
    {
        mesh_builder mesh;
        mesh.RoundedBox(vec3(0.5f), 0.03f, {}, 3);
        return OneMesh(mesh, texture);
    }

    nui_model BuildRectangleBlock(std::string_view texture)
    {
        // A unit stands wherever its middle is over the block's box: rounded any wider than a
        // hand's breadth at the level's scales, the top would end short of the box at its
        // edges and corners, and a unit there would stand on air.
        mesh_builder mesh;
        mesh.RoundedBox(vec3(0.5f), 0.01f, {}, 3);
        return OneMesh(mesh, texture);
    }

    nui_model BuildCylinderBlock(std::string_view texture)
    {
        mesh_builder mesh;
        mesh.Cylinder(0.5f, 0.5f, {}, 32);
        return OneMesh(mesh, texture);
    }

    nui_model BuildConeBlock(std::string_view texture)
    {
        mesh_builder mesh;
        mesh.Cone(0.5f, 0.5f, {}, 32);
        return OneMesh(mesh, texture);
    }

    nui_model BuildTriangleBlock(std::string_view texture)
    {
        mesh_builder mesh;
        mesh.Wedge(vec3(0.5f), {});
        return OneMesh(mesh, texture);
    }

    nui_model BuildSemiCircleBlock(std::string_view texture)
    {
        // A half disc as tall as it is wide: the semicircle stretched to fill the box.
        mesh_builder mesh;
        placement where;
        where.transform = glm::scale(glm::translate(glm::mat4(1.0f), vec3(0.0f, -0.5f, 0.0f)), vec3(1.0f, 2.0f, 1.0f));
        mesh.HalfDisc(0.5f, 0.5f, where, 32);
        return OneMesh(mesh, texture);
    }

    nui_model BuildBridgeBlock(std::string_view texture)
    {
        mesh_builder mesh;
        for (const f32 side : {-1.0f, 1.0f}) mesh.RoundedBox({0.15f, 0.35f, 0.5f}, 0.04f, At({side * 0.35f, -0.15f, 0.0f}), 3);
        mesh.RoundedBox({0.5f, 0.15f, 0.5f}, 0.04f, At({0.0f, 0.35f, 0.0f}), 3);
        return OneMesh(mesh, texture);
    }

    nui_model BuildCardboardBox()
    {
        mesh_builder mesh;
        // The box reaches from the floor to just under the top; the open flaps make up the
        // rest, leaning outwards from the rim.
        constexpr f32 rim = 0.38f, flap = 0.14f, lean = 0.6f;
        mesh.Box({0.5f, 0.44f, 0.5f}, At({0.0f, -0.06f, 0.0f}));
        for (int side = 0; side < 4; ++side)
        {
            placement where;
            glm::mat4 m = glm::rotate(glm::mat4(1.0f), side * pi / 2.0f, vec3(0, 1, 0));
            m = glm::translate(m, vec3(0.0f, rim, 0.49f));
            m = glm::rotate(m, lean, vec3(1, 0, 0));
            where.transform = glm::translate(m, vec3(0.0f, flap * 0.5f, 0.0f));
            mesh.Box({0.48f, flap * 0.5f, 0.01f}, where);
        }
        return OneMesh(mesh, "Crate");
    }

    nui_model BuildToyBox()
    {
        mesh_builder mesh;
        constexpr f32 wall = 0.05f;
        mesh.RoundedBox({0.5f, wall, 0.5f}, 0.02f, At({0.0f, -0.5f + wall, 0.0f}), 2);
        for (const f32 side : {-1.0f, 1.0f})
        {
            mesh.RoundedBox({0.5f, 0.5f, wall}, 0.02f, At({0.0f, 0.0f, side * (0.5f - wall)}), 2);
            mesh.RoundedBox({wall, 0.5f, 0.5f - 2.0f * wall}, 0.02f, At({side * (0.5f - wall), 0.0f, 0.0f}), 2);
        }
        return OneMesh(mesh, "ToyBox");
    }

    nui_model BuildToyBoxLid()
    {
        mesh_builder mesh;
        mesh.RoundedBox(vec3(0.5f), 0.08f, {}, 3);
        return OneMesh(mesh, "ToyBox");
    }
}
