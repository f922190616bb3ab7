#include "assets/asset_manager.h"
#include "assets/built_in_models.h"
#include "assets/dds_texture.h"
#include "assets/texture_manager.h"

#include "assets/dds_builder.h"
#include "serialization/log_capture.h"
#include "serialization/temp_folder.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace
{
    using namespace corvane;
    using namespace corvane::assets;

    TEST(BuiltInModels, ScreenCoversClipSpaceWithCoordinatesFromItsCorners)
    {
        const mesh screen = ScreenMesh();
        ASSERT_EQ(screen.vertices.size(), 4u);
        EXPECT_EQ(screen.indices, (std::vector<u16>{0, 1, 2, 3}));
        glm::vec2 low{1.0f}, high{-1.0f};
        for (const vertex& v : screen.vertices)
        {
            EXPECT_EQ(v.tex_coords, (glm::vec2(v.position) + 1.0f) / 2.0f);
            EXPECT_EQ(v.normal, glm::vec3(0, 0, 1));
            EXPECT_EQ(v.bone_ids, glm::ivec4(0));
            low = glm::min(low, glm::vec2(v.position));
            high = glm::max(high, glm::vec2(v.position));
        }
        EXPECT_EQ(low, glm::vec2(-1.0f));
        EXPECT_EQ(high, glm::vec2(1.0f));
    }

    TEST(BuiltInModels, QuadIsAUnitSquareOfTwoTrianglesFacingPlusZ)
    {
        const mesh quad = QuadMesh();
        ASSERT_EQ(quad.vertices.size(), 6u);
        EXPECT_EQ(quad.index_count, 6u);
        for (const vertex& v : quad.vertices)
        {
            EXPECT_EQ(v.tex_coords, glm::vec2(v.position) + 0.5f);
            EXPECT_EQ(v.tangent, glm::vec3(1, 0, 0));
            EXPECT_EQ(v.bitangent, glm::vec3(0, 1, 0));
            EXPECT_EQ(v.bone_weights, glm::vec4(0));
        }
        for (std::size_t t = 0; t < 6; t += 3)
        {
            const glm::vec3 a = quad.vertices[t].position, b = quad.vertices[t + 1].position, c = quad.vertices[t + 2].position;
            EXPECT_EQ(glm::cross(b - a, c - a), glm::vec3(0, 0, 1)) << "triangle " << t / 3 << " winds towards +z over half the square";
        }
    }

    TEST(BuiltInModels, SkyBoxTrianglesLieOnTheirFacesInOrder)
    {
        const skybox_positions& cube = SkyboxCubePositions();
        // back, left, right, front, top, bottom: the axis and side of each face.
        const std::pair<int, float> faces[] = {{2, -1.0f}, {0, -1.0f}, {0, 1.0f}, {2, 1.0f}, {1, 1.0f}, {1, -1.0f}};
        for (std::size_t face = 0; face < 6; ++face)
            for (std::size_t corner = 0; corner < 6; ++corner)
                EXPECT_EQ(cube[face * 6 + corner][faces[face].first], faces[face].second) << "face " << face << " corner " << corner;
    }

    // Loading before a window exists, or after it failed, must cost the assets and nothing more.
    TEST(AssetsWithoutGraphics, NothingIsMadeAndNothingCrashes)
    {
        serial_test::temp_folder folder;
        const auto file = assets_test::BlockFile(assets_test::block_format::bc1, 4, 4, 1);
        const std::string path = folder.File("wall.dds");
        serial_test::WriteText(path, std::string(file.begin(), file.end()));

        serial_test::log_capture log;
        asset_manager assets;
        EXPECT_EQ(assets.models.at("Quad").meshes[0].vertex_buffer, 0u);
        EXPECT_EQ(assets.skybox_cube_buffer, 0u);
        assets.LoadTexture("Wall", path, {});
        EXPECT_FALSE(assets.textures.contains("Wall"));
        EXPECT_THROW(assets.LoadShader("Plain", path, path), std::runtime_error);
        EXPECT_EQ(LoadCubeMap(std::vector<std::string>(6, path)), 0u);
        LoadSceneTextureList(folder.File("scene.texture"));
        EXPECT_NE(log.Text().find("No graphics context"), std::string::npos);
        EXPECT_NE(log.Text().find("scene.texture"), std::string::npos);
    }
}
