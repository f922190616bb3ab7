#include "mesh_builder.h"
#include "model_catalogue.h"
#include "nui_writer.h"
#include "texture_catalogue.h"

#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include <set>

namespace
{
    using namespace corvane::authoring;

    TEST(ModelCatalogue, KeysAndFilesAreUnique)
    {
        std::set<std::string> keys, files;
        for (const model_recipe& model : GameModels())
        {
            EXPECT_TRUE(keys.insert(model.key).second) << model.key;
            EXPECT_TRUE(files.insert(model.file).second) << model.file;
        }
    }

    TEST(ModelCatalogue, TheFirstLevelsModelsAreMade)
    {
        for (const char* key : {"JumpToy", "StrongToy", "FloorTile", "WallSegment1", "CardboardBoxWithFlaps", "Container",
                                "ContainerLid", "TriangleBlock_Wood", "SquareBlock_Blue", "FlatRectangleBlock_Yellow", "CylinderBlock_Red"})
            EXPECT_NE(FindModel(key), nullptr) << key;
    }

    // Every model must be one the engine reads and draws sensibly: it encodes, its meshes
    // have whole triangles of unit normals and perpendicular tangents, and its materials show
    // textures that the texture tools paint, by the paths the game opens them with.
    TEST(ModelCatalogue, EveryModelIsSoundAndShowsPaintedTextures)
    {
        for (const model_recipe& recipe : GameModels())
        {
            SCOPED_TRACE(recipe.key);
            const nui_model model = recipe.build();
            ASSERT_TRUE(EncodeModel(model).has_value());
            ASSERT_FALSE(model.meshes.empty());
            EXPECT_EQ(model.primitive_mode, primitive_triangles);
            for (const nui_mesh& mesh : model.meshes)
            {
                ASSERT_FALSE(mesh.indices.empty());
                EXPECT_EQ(mesh.indices.size() % 3, 0u);
                for (const nui_vertex& v : mesh.vertices)
                {
                    ASSERT_NEAR(glm::length(v.normal), 1.0f, 1e-4f);
                    ASSERT_NEAR(glm::dot(v.normal, v.tangent), 0.0f, 1e-4f);
                    ASSERT_NEAR(glm::length(v.bitangent), 1.0f, 1e-4f);
                    ASSERT_GE(v.uv.x, 0.0f);
                    ASSERT_LE(v.uv.x, 1.0f);
                    ASSERT_GE(v.uv.y, 0.0f);
                    ASSERT_LE(v.uv.y, 1.0f);
                }
                const texture_recipe* texture = FindTexture(mesh.material.diffuse_key);
                ASSERT_NE(texture, nullptr) << mesh.material.diffuse_key;
                EXPECT_EQ(mesh.material.diffuse_path, GameTexturePath(*texture));
                EXPECT_EQ(mesh.material.name, texture->name);
            }
        }
    }

    // Still models fill the unit box, so an entity's scale is its size and its bounding box.
    TEST(ModelCatalogue, StillModelsFillTheUnitBox)
    {
        for (const model_recipe& recipe : GameModels())
        {
            const nui_model model = recipe.build();
            if (!model.animations.empty()) continue;
            glm::vec3 low(1e9f), high(-1e9f);
            for (const nui_mesh& mesh : model.meshes)
                for (const nui_vertex& v : mesh.vertices)
                {
                    low = glm::min(low, v.position);
                    high = glm::max(high, v.position);
                }
            // The cardboard box's open flaps lean a little past its sides.
            for (int axis = 0; axis < 3; ++axis)
            {
                EXPECT_NEAR(low[axis], -0.5f, 0.08f) << recipe.key << " axis " << axis;
                EXPECT_NEAR(high[axis], 0.5f, 0.08f) << recipe.key << " axis " << axis;
            }
        }
    }

    // At rest the crane lift sinks into the table until its box's top is flush with the
    // table's; a deck top in that same plane flickers with the table's wood in stripes.
    TEST(ModelCatalogue, TheCraneLiftsDeckStandsAboveItsBox)
    {
        for (const char* key : {"CraneElevator", "CraneElevator_Freeze", "CraneElevator_Freeze_Hovered", "CraneElevator_Freeze_Unhovered"})
        {
            const model_recipe* recipe = FindModel(key);
            ASSERT_NE(recipe, nullptr) << key;
            f32 top = -1e9f;
            for (const nui_mesh& mesh : recipe->build().meshes)
                for (const nui_vertex& v : mesh.vertices) top = std::max(top, v.position.y);
            // A hundredth of a unit at the level's scale, which the depth buffer tells apart across the room.
            EXPECT_GE(top, 0.52f - 1e-4f) << key;
        }
    }

    // Triangles face the way their normals point, so back-face culling and the shadow pass's
    // front-face culling treat every shape alike.
    TEST(MeshBuilder, TrianglesFaceOutwards)
    {
        mesh_builder shapes;
        shapes.Box(glm::vec3(0.5f), {}, {2, 3, 4});
        shapes.RoundedBox(glm::vec3(0.5f, 0.3f, 0.2f), 0.1f, {});
        shapes.Ellipsoid(glm::vec3(0.4f, 0.2f, 0.3f), {});
        shapes.Cylinder(0.5f, 0.5f, {});
        shapes.Cone(0.5f, 0.5f, {});
        shapes.Wedge(glm::vec3(0.5f), {});
        shapes.HalfDisc(0.5f, 0.5f, {});
        const nui_mesh mesh = shapes.Finish({});
        ASSERT_FALSE(mesh.indices.empty());
        for (std::size_t i = 0; i < mesh.indices.size(); i += 3)
        {
            const nui_vertex& a = mesh.vertices[mesh.indices[i]];
            const nui_vertex& b = mesh.vertices[mesh.indices[i + 1]];
            const nui_vertex& c = mesh.vertices[mesh.indices[i + 2]];
            const glm::vec3 face = glm::cross(b.position - a.position, c.position - a.position);
            ASSERT_GT(glm::dot(face, a.normal + b.normal + c.normal), 0.0f) << "triangle " << i / 3;
        }
    }

    TEST(MeshBuilder, TiledBoxRepeatsTheTextureOnEveryTile)
    {
        mesh_builder shapes;
        shapes.Box(glm::vec3(0.5f), {}, {8, 1, 8});
        const nui_mesh mesh = shapes.Finish({});
        // Top: 8 x 8 tiles; the four sides 8 x 1 each; the bottom 8 x 8: four corners per tile.
        EXPECT_EQ(mesh.vertices.size(), 4u * (64 + 64 + 4 * 8));
        std::size_t full_corners = 0;
        for (const nui_vertex& v : mesh.vertices) full_corners += v.uv == glm::vec2(1.0f);
        EXPECT_EQ(full_corners, 64u + 64 + 4 * 8);
    }

    TEST(MeshBuilder, BoundPartsCarryTheirBoneAndTheirTextureCell)
    {
        mesh_builder shapes;
        placement where;
        where.bone = 5;
        where.uv = {{0.25f, 0.5f}, {0.5f, 0.75f}};
        shapes.Ellipsoid(glm::vec3(0.1f), where);
        const nui_mesh mesh = shapes.Finish({});
        for (const nui_vertex& v : mesh.vertices)
        {
            ASSERT_EQ(v.bone_ids, glm::ivec4(5, 0, 0, 0));
            ASSERT_EQ(v.bone_weights, glm::vec4(1, 0, 0, 0));
            ASSERT_GE(v.uv.x, 0.25f);
            ASSERT_LE(v.uv.x, 0.5f);
            ASSERT_GE(v.uv.y, 0.5f);
            ASSERT_LE(v.uv.y, 0.75f);
        }
    }
}
