/*
 * Checks the assets that need no graphics context: the geometry of the built-in meshes, and how
 * loading behaves when nothing can be uploaded. The mesh tests derive texture coordinates, winding
 * and face planes from the positions. The loading tests write small or sparse files to a temporary
 * folder and read the outcome from the asset maps and the captured log. Oversized textures are
 * loaded in child processes, so that memory growth can be measured for each load.
 */
#include "assets/asset_manager.h"
#include "assets/built_in_models.h"
#include "assets/dds_texture.h"
#include "assets/texture_manager.h"

#include "assets/dds_builder.h"
#include "platform/child_process.h"
#include "serialization/log_capture.h"
#include "serialization/temp_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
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
        // The bounds start reversed, low at 1 and high at -1, so they reach the expected corners
        // only if vertices really lie there.
        glm::vec2 low{1.0f}, high{-1.0f};
        for (const vertex& v : screen.vertices)
        {
            // Maps -1..1 to 0..1: a position of -1 gives coordinate 0, and 1 gives 1.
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
            // The square is centred on the origin, so -0.5 becomes coordinate 0 and 0.5 becomes 1.
            EXPECT_EQ(v.tex_coords, glm::vec2(v.position) + 0.5f);
            EXPECT_EQ(v.tangent, glm::vec3(1, 0, 0));
            EXPECT_EQ(v.bitangent, glm::vec3(0, 1, 0));
            EXPECT_EQ(v.bone_weights, glm::vec4(0));
        }
        for (std::size_t t = 0; t < 6; t += 3)
        {
            const glm::vec3 a = quad.vertices[t].position, b = quad.vertices[t + 1].position, c = quad.vertices[t + 2].position;
            // The length of the cross product is twice the triangle's area, so length 1 means an
            // area of 0.5. A reversed winding would give -1 in z.
            EXPECT_EQ(glm::cross(b - a, c - a), glm::vec3(0, 0, 1)) << "triangle " << t / 3 << " winds towards +z over half the square";
        }
    }

    TEST(BuiltInModels, SkyBoxTrianglesLieOnTheirFacesInOrder)
    {
        const skybox_positions& cube = SkyboxCubePositions();
        // back, left, right, front, top, bottom: the axis and side of each face.
        const std::pair<int, float> faces[] = {{2, -1.0f}, {0, -1.0f}, {0, 1.0f}, {2, 1.0f}, {1, 1.0f}, {1, -1.0f}};
        // Each face owns six consecutive positions. Face 1, corner 2 is position 8, and its x must
        // be -1.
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
        // OpenGL does not hand out 0 as a buffer name, so 0 here means that nothing was uploaded,
        // although the model itself is present.
        EXPECT_EQ(assets.models.at("Quad").meshes[0].vertex_buffer, 0u);
        EXPECT_EQ(assets.skybox_cube_buffer, 0u);
        assets.LoadTexture("Wall", path, {});
        EXPECT_FALSE(assets.textures.contains("Wall"));
        // A shader reports the missing context by throwing, whereas the texture above is merely
        // left out of the map.
        EXPECT_THROW(assets.LoadShader("Plain", path, path), std::runtime_error);
        EXPECT_EQ(LoadCubeMap(std::vector<std::string>(6, path)), 0u);
        LoadSceneTextureList(folder.File("scene.texture"));
        EXPECT_NE(log.Text().find("No graphics context"), std::string::npos);
        EXPECT_NE(log.Text().find("scene.texture"), std::string::npos);
    }

    // A file whose texture would take more than one texture may is refused from its header,
    // whichever way it is loaded: a sparse file of 160 MiB was read whole before its load
    // failed. Each load runs in a child of its own, whose memory is its own.
    TEST(AssetsWithoutGraphics, ATexturePastWhatOneMayTakeIsRefusedUnread)
    {
        serial_test::temp_folder folder;
        // Writes only a header and then extends the file. The added range reads as zeros and,
        // where the file system supports holes, takes up no disk space, while the reported size is
        // that of a full image.
        const auto sparse = [&](const std::string& name, assets_test::dds_description d, std::uintmax_t image_bytes) {
            const std::string path = folder.File(name);
            const auto header = assets_test::DdsHeader(d);
            serial_test::WriteText(path, std::string(header.begin(), header.end()));
            std::filesystem::resize_file(path, header.size() + image_bytes);
            return path;
        };
        assets_test::dds_description bc1;
        bc1.width = bc1.height = 16384;
        bc1.mip_count = 2;
        // This format takes half a byte per texel, so the first level is 128 MiB. The second level
        // adds a quarter, which makes 160 MiB.
        const std::string texture = sparse("huge.dds", bc1, (std::uintmax_t{16384} * 16384) / 2 * 5 / 4);
        assets_test::dds_description bgra;
        bgra.width = bgra.height = 6144;
        bgra.format = {assets_test::pf_rgb | 0x1, 0, 32, {0xFF0000, 0xFF00, 0xFF, 0xFF000000}};
        // Four bytes per texel make 144 MiB, also above the 96 MiB limit.
        sparse("atlas.dds", bgra, std::uintmax_t{6144} * 6144 * 4);
        // The glyph table is present, so a missing table cannot be the reason the font fails.
        serial_test::WriteText(folder.File("atlas.json"), R"({"chars": []})");
        serial_test::WriteText(folder.File("level.texture"), "{\"Huge\": \"" + texture + " 1\"}");

        const struct
        {
            const char* label;
            std::function<void(asset_manager&)> load;
            // The file name the refusal must contain; for the font it is the atlas, not the path
            // that was passed in.
            const char* file;
        } cases[] = {
            {"a texture list", [&](asset_manager& assets) { texture_manager(assets, folder.path).LoadTextureList(folder.File("level.texture"), false); },
             "huge.dds"},
            {"a registered file", [&](asset_manager& assets) { texture_manager(assets, folder.path).LoadTexture("Huge", texture); }, "huge.dds"},
            {"a font atlas", [&](asset_manager& assets) { assets.LoadFont("Atlas", folder.File("atlas")); }, "atlas.dds"},
        };
        // 16 MiB in KiB, far below the 144 and 160 MiB files, so reading either one whole would
        // exceed it.
        constexpr long allowed_kib = 16 << 10;
        for (const auto& c : cases)
        {
            // The log and the assets live in the child, so the verdict comes back as an exit code:
            // 0 if both parts of the message were logged, 1 otherwise.
            const platform_test::child_outcome outcome = platform_test::RunInChild([&] {
                serial_test::log_capture log;
                asset_manager assets;
                c.load(assets);
                return log.Text().find(std::string(c.file) + "\" is not loaded: it would take") != std::string::npos
                               && log.Text().find("more than the 96.0 MiB one texture may take") != std::string::npos
                           ? 0
                           : 1;
            });
            EXPECT_EQ(outcome.exit_code, 0) << c.label << ": the refusal does not name the file and the limit";
            EXPECT_LT(outcome.growth_kib, allowed_kib) << c.label;
        }
    }
}
