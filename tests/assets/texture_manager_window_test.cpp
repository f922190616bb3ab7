#include "assets/asset_manager.h"
#include "assets/texture_manager.h"

#include "assets/dds_builder.h"
#include "assets/gl_test_context.h"
#include "platform/quit_request.h"
#include "serialization/log_capture.h"
#include "serialization/temp_folder.h"

#include <gtest/gtest.h>

#include <functional>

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

    TEST_F(textures_fixture, AFileUnderSeveralNamesIsLoadedOnceAndLastsUntilItsLastName)
    {
        const std::string wall = Texture("Walls/brick.dds");
        fs::create_symlink(wall, resources.File("linked.dds"));
        const std::string other = Texture("Walls/other.dds");
        std::string text = "{";
        for (int i = 0; i < 3000; ++i) text += "\"Wall" + std::to_string(i) + "\": \"" + wall + " 1\", ";
        text += "\"Linked\": \"" + resources.File("linked.dds") + " 1\", \"Linear\": \"" + wall + " 0\", \"Other\": \"" + other + " 1\"}";
        manager->LoadTextureList(List("shared.texture", text), false);

        ASSERT_EQ(assets->textures.size(), 3003u);
        const u32 shared = assets->textures.at("Wall0");
        EXPECT_EQ(assets->textures.at("Wall2999"), shared);
        EXPECT_EQ(assets->textures.at("Linked"), shared) << "the same file through a link";
        EXPECT_NE(assets->textures.at("Linear"), shared) << "another colour space is another texture";
        EXPECT_NE(assets->textures.at("Other"), shared);
        EXPECT_EQ(manager->scene_list.size(), 3003u);

        // The texture goes with the last name that holds it.
        for (int i = 0; i < 3000; ++i) assets->UnloadTexture("Wall" + std::to_string(i));
        EXPECT_TRUE(glIsTexture(shared));
        assets->UnloadTexture("Linked");
        EXPECT_FALSE(glIsTexture(shared));
        // Loaded again after that, the file makes a texture of its own again.
        assets->LoadTexture("Again", wall, {.sRGB = true});
        ASSERT_TRUE(assets->textures.contains("Again"));
        EXPECT_TRUE(glIsTexture(assets->textures.at("Again")));
    }

    TEST_F(textures_fixture, AFileChangedOnDiskIsNotSharedWithItsEarlierTexture)
    {
        const std::string wall = Texture("Walls/brick.dds");
        assets->LoadTexture("Before", wall, {.sRGB = true});
        Texture("Walls/brick.dds", 8);
        assets->LoadTexture("After", wall, {.sRGB = true});
        EXPECT_NE(assets->textures.at("After"), assets->textures.at("Before"));
        EXPECT_EQ(Width("After"), 8);
    }

    // A list past a limit loads nothing, lists nothing, and says which limit with the figures.
    struct list_limit_case
    {
        const char* label;
        std::function<std::string(textures_fixture&)> make_list; // returns the list's path
        std::vector<std::string> said;
    };

    TEST_F(textures_fixture, AListPastALimitIsRefusedWhole)
    {
        const list_limit_case cases[] = {
            {"too many entries",
             [](textures_fixture& f) {
                 const std::string wall = f.Texture("Walls/brick.dds");
                 std::string text = "{";
                 for (std::size_t i = 0; i <= texture_manager::max_list_entries; ++i)
                     text += "\"Wall" + std::to_string(i) + "\": \"" + wall + " 1\"" + (i < texture_manager::max_list_entries ? ", " : "}");
                 return f.List("many.texture", text);
             },
             {"many.texture", "4097 textures", "the 4096 a list may name"}},
            {"textures past the memory budget",
             [](textures_fixture& f) {
                 // A 16384 x 16384 BC1 image takes 128 MiB on the GPU, five of them 640 MiB. The
                 // files are sparse; the budget is counted from their headers, so none is read.
                 const auto header = BlockFile(block_format::bc1, 4, 4, 1);
                 std::vector<std::uint8_t> bytes(header.begin(), header.begin() + 128);
                 bytes[12] = bytes[16] = 0;
                 bytes[13] = bytes[17] = 0x40; // 16384, little-endian
                 std::string list = "{\"Small\": \"" + f.Texture("Walls/brick.dds") + " 1\"";
                 for (int i = 0; i < 5; ++i)
                 {
                     const std::string huge = f.resources.File("huge" + std::to_string(i) + ".dds");
                     serial_test::WriteText(huge, std::string(bytes.begin(), bytes.end()));
                     fs::resize_file(huge, 128 + (std::uintmax_t{16384} * 16384) / 2);
                     list += ", \"Huge" + std::to_string(i) + "\": \"" + huge + " 1\"";
                 }
                 return f.List("huge.texture", list + "}");
             },
             {"huge.texture", "641 MiB", "the 512 MiB a list may load"}},
            {"a list file too long",
             [](textures_fixture& f) {
                 const std::string path = f.List("long.texture", "{\"Small\": \"" + f.Texture("Walls/brick.dds") + " 1\"}");
                 fs::resize_file(path, texture_manager::max_list_bytes + 1);
                 return path;
             },
             {"long.texture", "4194305 bytes", "the 4194304 a list may be"}},
        };
        for (const list_limit_case& c : cases)
        {
            manager->scene_list.clear();
            const std::size_t loaded = assets->textures.size();
            serial_test::log_capture log;
            manager->LoadTextureList(c.make_list(*this), false);
            EXPECT_EQ(assets->textures.size(), loaded) << c.label;
            EXPECT_TRUE(manager->scene_list.empty()) << c.label;
            for (const std::string& part : c.said) EXPECT_NE(log.Text().find(part), std::string::npos) << c.label << ": " << log.Text();
        }
    }

    // Asked to quit (here by the window's check, as a click on its close button would) in the
    // middle of a list or a folder scan, the load stops before the next file.
    TEST_F(textures_fixture, AQuitRequestStopsTheLoadBetweenFiles)
    {
        std::string text = "{";
        for (int i = 0; i < 5; ++i) text += std::string(i ? ", " : "") + "\"T" + std::to_string(i) + "\": \"" + Texture("Walls/t" + std::to_string(i) + ".dds") + " 1\"";
        const std::string list = List("five.texture", text + "}");

        int checks = 0;
        platform::SetWindowCloseCheck([&checks] { return ++checks > 2; });
        serial_test::log_capture log;
        manager->LoadTextureList(list, false);
        EXPECT_EQ(Names(manager->scene_list), (std::vector<std::string>{"T0", "T1"}));
        EXPECT_EQ(assets->textures.size(), 2u);
        EXPECT_NE(log.Text().find("five.texture\": loading stopped after 2 of 5 textures"), std::string::npos) << log.Text();

        manager->LoadAllTextures();
        EXPECT_EQ(assets->textures.size(), 2u) << "nothing more once the request is made";
        EXPECT_FALSE(fs::exists(resources.File("textureload.texture"))) << "a scan cut short saves no catalogue";
        platform::SetWindowCloseCheck({});

        manager->LoadAllTextures();
        EXPECT_EQ(Names(manager->editor_list), (std::vector<std::string>{"t0", "t1", "t2", "t3", "t4"}));
    }
}
