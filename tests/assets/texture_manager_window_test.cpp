#include "assets/asset_manager.h"
#include "assets/texture_manager.h"

#include "assets/dds_builder.h"
#include "assets/gl_test_context.h"
#include "serialization/log_capture.h"
#include "serialization/temp_folder.h"

#include <gtest/gtest.h>

namespace
{
    using namespace corvane;
    using namespace assets_test;
    namespace fs = std::filesystem;
    using entry = texture_manager::texture_entry;

    // A resources folder of its own per test, with a textures folder in it.
    struct textures_fixture : gl_test
    {
        serial_test::temp_folder resources;
        std::unique_ptr<asset_manager> assets;
        std::unique_ptr<texture_manager> manager;

        void SetUp() override
        {
            gl_test::SetUp();
            assets = std::make_unique<asset_manager>();
            manager = std::make_unique<texture_manager>(*assets, resources.path);
        }
        void TearDown() override
        {
            manager.reset();
            assets.reset();
            gl_test::TearDown();
        }

        // A BC1 texture file `size` pixels wide under the textures folder.
        std::string Texture(const std::string& relative, std::uint32_t size = 4)
        {
            const fs::path path = resources.path / "textures" / relative;
            fs::create_directories(path.parent_path());
            const auto file = BlockFile(block_format::bc1, size, size, 1);
            serial_test::WriteText(path.string(), std::string(file.begin(), file.end()));
            return path.string();
        }

        std::string List(const std::string& name, const std::string& text)
        {
            const std::string path = resources.File(name);
            serial_test::WriteText(path, text);
            return path;
        }

        GLint Width(const std::string& key) { return TextureLevelParameter(assets->textures.at(key), 0, GL_TEXTURE_WIDTH); }
        GLint InternalFormat(const std::string& key) { return TextureLevelParameter(assets->textures.at(key), 0, GL_TEXTURE_INTERNAL_FORMAT); }

        std::vector<std::string> Names(const std::vector<entry>& list)
        {
            std::vector<std::string> names;
            for (const entry& e : list) names.push_back(e.name);
            return names;
        }
    };

    TEST_F(textures_fixture, ListLoadsEachTextureOnceAndAppendsEveryTime)
    {
        const std::string wall = Texture("Walls/brick.dds");
        const std::string list = List("LevelOne.texture", "{\"Wall\": \"" + wall + " 1\", \"Gone\": \"" + resources.File("gone.dds") + " 0\"}");
        manager->LoadTextureList(list, false);
        ASSERT_EQ(assets->textures.size(), 1u);
        const u32 texture = assets->textures.at("Wall");
        EXPECT_EQ(InternalFormat("Wall"), LoadedFormat(GL_COMPRESSED_SRGB_ALPHA_S3TC_DXT1_EXT));
        manager->LoadTextureList(list, false);
        EXPECT_EQ(assets->textures.at("Wall"), texture);
        EXPECT_EQ(Names(manager->scene_list), (std::vector<std::string>{"Wall", "Gone", "Wall", "Gone"}));
        EXPECT_EQ(manager->scene_list[1].srgb, 0);
        EXPECT_TRUE(manager->editor_list.empty());

        manager->LoadTextureList(list, true);
        EXPECT_EQ(Names(manager->editor_list), (std::vector<std::string>{"Wall", "Gone"}));
        EXPECT_EQ(manager->scene_list.size(), 4u);
    }

    TEST_F(textures_fixture, ListPathsMayHoldBlanks)
    {
        const std::string path = Texture("Old Walls/worn brick.dds");
        manager->LoadTextureList(List("blanks.texture", "{\"Worn\": \"" + path + " 0\"}"), false);
        ASSERT_TRUE(assets->textures.contains("Worn"));
        EXPECT_EQ(InternalFormat("Worn"), LoadedFormat(GL_COMPRESSED_RGBA_S3TC_DXT1_EXT));
        EXPECT_EQ(manager->scene_list[0].path, path);
    }

    TEST_F(textures_fixture, MissingListLoadsNothing)
    {
        serial_test::log_capture log;
        manager->LoadTextureList(resources.File("none.texture"), false);
        EXPECT_TRUE(manager->scene_list.empty());
        EXPECT_NE(log.Text().find("none.texture"), std::string::npos);
    }

    TEST_F(textures_fixture, ListKeepsATextureAMaterialLoaded)
    {
        asset_manager::material_textures t;
        t.diffuse_key = "Wood";
        t.diffuse_path = Texture("Props/wood.dds");
        assets->LoadMaterial("Crate", t);
        manager->LoadTextureList(List("crate.texture", "{\"Wood\": \"" + Texture("Props/other.dds", 8) + " 0\"}"), false);
        EXPECT_EQ(InternalFormat("Wood"), LoadedFormat(GL_COMPRESSED_SRGB_ALPHA_S3TC_DXT1_EXT));
        EXPECT_EQ(Width("Wood"), 4);
        EXPECT_EQ(manager->scene_list[0].srgb, 0) << "the entry records what the list says";
    }

    TEST_F(textures_fixture, RegisteringAFileLoadsReloadsOrLeavesItsKey)
    {
        const std::string brick = Texture("Walls/brick.dds");
        const std::string rock = Texture("Walls/rock.dds");
        manager->LoadTexture("Brick", brick);
        manager->LoadTexture("Rock", rock);
        EXPECT_EQ(InternalFormat("Brick"), LoadedFormat(GL_COMPRESSED_SRGB_ALPHA_S3TC_DXT1_EXT));
        EXPECT_EQ(Names(manager->editor_list), (std::vector<std::string>{"Brick", "Rock"}));
        EXPECT_EQ(manager->editor_list[0].srgb, 1);

        // The same file again: read anew (it has changed on disk) and moved to the end.
        Texture("Walls/brick.dds", 8);
        manager->LoadTexture("Brick", brick);
        EXPECT_EQ(Width("Brick"), 8);
        EXPECT_EQ(Names(manager->editor_list), (std::vector<std::string>{"Rock", "Brick"}));

        // Another file under a known name: nothing.
        manager->LoadTexture("Brick", Texture("Other/brick.dds", 16));
        EXPECT_EQ(Width("Brick"), 8);
        EXPECT_EQ(manager->editor_list.size(), 2u);

        // A name only a scene list loaded: nothing, however the path matches.
        const std::string ground = Texture("Floors/ground.dds");
        manager->LoadTextureList(List("scene.texture", "{\"Ground\": \"" + ground + " 1\"}"), false);
        const u32 loaded = assets->textures.at("Ground");
        manager->LoadTexture("Ground", ground);
        EXPECT_EQ(assets->textures.at("Ground"), loaded);
        EXPECT_EQ(manager->editor_list.size(), 2u);
    }

    TEST_F(textures_fixture, FailedFileIsListedAllTheSame)
    {
        manager->LoadTexture("Ghost", resources.File("ghost.dds"));
        EXPECT_FALSE(assets->textures.contains("Ghost"));
        EXPECT_EQ(Names(manager->editor_list), (std::vector<std::string>{"Ghost"}));
    }

    TEST_F(textures_fixture, MirroredFileLoadsUnderItsPlainName)
    {
        manager->LoadTexture("Stone_Mirrored", Texture("Rocks/Stone_Mirrored.dds"));
        ASSERT_TRUE(assets->textures.contains("Stone"));
        EXPECT_EQ(manager->editor_list[0].name, "Stone");

        // With the plain texture loaded from its own file, the mirrored file changes nothing.
        manager->LoadTexture("Pebble", Texture("Rocks/Pebble.dds", 8));
        manager->LoadTexture("Pebble_Mirrored", Texture("Rocks/Pebble_Mirrored.dds"));
        EXPECT_EQ(Width("Pebble"), 8);
        EXPECT_EQ(Names(manager->editor_list), (std::vector<std::string>{"Stone", "Pebble"}));
    }

    TEST_F(textures_fixture, FolderScanRegistersSubFolderFilesAndSavesTheCatalogue)
    {
        for (const char* file : {"Walls/brick.dds", "Skybox/Night/top.dds", "logo.dds", "Skybox/top.dds", "Walls/brick.DDS"})
            Texture(file);
        manager->LoadAllTextures();
        EXPECT_EQ(Names(manager->editor_list), (std::vector<std::string>{"top", "brick"}));
        EXPECT_TRUE(assets->textures.contains("brick"));
        EXPECT_FALSE(assets->textures.contains("logo"));
        const std::string catalogue = serial_test::ReadText(resources.File("textureload.texture"));
        EXPECT_EQ(catalogue, assets::WriteTextureList(manager->editor_list));
        EXPECT_NE(catalogue.find("Walls/brick.dds 1"), std::string::npos);
    }

    TEST_F(textures_fixture, FolderScanWithoutTexturesFolderIsLogged)
    {
        serial_test::log_capture log;
        EXPECT_NO_THROW(manager->LoadAllTextures());
        EXPECT_NE(log.Text().find("textures"), std::string::npos);
        EXPECT_FALSE(fs::exists(resources.File("textureload.texture"))) << "an empty catalogue is not written";
    }

    TEST_F(textures_fixture, EmptyCatalogueLeavesTheFileAlone)
    {
        const std::string catalogue = List("textureload.texture", "{\"Kept\": \"kept.dds 1\"}");
        manager->SaveTextureList();
        EXPECT_EQ(serial_test::ReadText(catalogue), "{\"Kept\": \"kept.dds 1\"}");
    }

    // The editor's start: the catalogue, then the scan, which reloads what it finds again at the
    // same path and rewrites the catalogue with each texture once.
    TEST_F(textures_fixture, EditorStartReloadsCataloguedTexturesTheScanFindsAgain)
    {
        const std::string brick = Texture("Walls/brick.dds");
        const std::string moss = Texture("Walls/moss.dds");
        const std::string catalogue = List("textureload.texture", assets::WriteTextureList({{"brick", brick, 1, 0}, {"Sky", resources.File("sky.dds"), 0, 0}}));
        manager->LoadTextureList(catalogue, true);
        Texture("Walls/brick.dds", 8);
        manager->LoadAllTextures();

        EXPECT_EQ(Width("brick"), 8) << "read again by the scan";
        EXPECT_EQ(Names(manager->editor_list), (std::vector<std::string>{"Sky", "brick", "moss"}));
        const auto saved = assets::ParseTextureList(serial_test::ReadText(catalogue), catalogue);
        EXPECT_EQ(Names(saved), (std::vector<std::string>{"Sky", "brick", "moss"}));
        EXPECT_EQ(saved[2].path, moss);
    }
}
