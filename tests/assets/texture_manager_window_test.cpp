/*
 * Runs the texture manager and the asset manager together against real files and a GL context. The
 * fixture gives each test a resources folder, an asset_manager that holds the GL textures by key,
 * and a texture_manager that fills it from lists, single files or a folder scan. The manager
 * records what it was asked to load in scene_list or editor_list, and the latter is what gets
 * saved as the catalogue. Tests compare three things: the textures held, the lists and the log.
 * Later tests cover the limits: list size, texture memory, paths outside the folder, log length
 * and a quit request during a load.
 */
#include "assets/asset_manager.h"
#include "assets/dds_reader.h"
#include "assets/texture_manager.h"

#include "assets/dds_builder.h"
#include "assets/gl_test_context.h"
#include "platform/quit_request.h"
#include "serialization/log_capture.h"
#include "serialization/temp_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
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
        // Declared first, so the folder is destroyed after both managers.
        serial_test::temp_folder resources;
        std::unique_ptr<asset_manager> assets;
        std::unique_ptr<texture_manager> manager;

        void SetUp() override
        {
            // Runs first, as the managers make GL objects; TearDown undoes the steps in the
            // reverse order.
            gl_test::SetUp();
            assets = std::make_unique<asset_manager>();
            manager = std::make_unique<texture_manager>(*assets, resources.path);
        }
        void TearDown() override
        {
            // The texture manager loads into the asset manager it was given, so it goes first.
            // Both go before the base class takes down its part.
            manager.reset();
            assets.reset();
            gl_test::TearDown();
        }

        // A BC1 texture file `size` pixels wide under the textures folder.
        std::string Texture(const std::string& relative, std::uint32_t size = 4)
        {
            // Writing the same relative path again replaces the file, which tests use to change a
            // texture on disk. The size then tells the old content from the new.
            const fs::path path = resources.path / "textures" / relative;
            fs::create_directories(path.parent_path());
            const auto file = BlockFile(block_format::bc1, size, size, 1);
            // Built from a range and not from a C string, so zero bytes in the file data are kept.
            serial_test::WriteText(path.string(), std::string(file.begin(), file.end()));
            return path.string();
        }

        // Like Texture, with the format, both sides and the number of levels chosen by the caller,
        // for tests that count bytes.
        std::string BlockTexture(const std::string& relative, block_format format, std::uint32_t width, std::uint32_t height, std::uint32_t levels)
        {
            const fs::path path = resources.path / "textures" / relative;
            fs::create_directories(path.parent_path());
            const auto file = BlockFile(format, width, height, levels);
            serial_test::WriteText(path.string(), std::string(file.begin(), file.end()));
            return path.string();
        }

        // Six BC1 faces of one size, in the order the sky box takes them.
        std::vector<std::string> SkyFaces(std::uint32_t size, std::uint32_t levels)
        {
            std::vector<std::string> faces;
            for (const char* face : {"right", "left", "top", "bottom", "front", "back"})
                faces.push_back(BlockTexture(std::string("Sky/") + face + ".dds", block_format::bc1, size, size, levels));
            return faces;
        }

        // A font pair: a B8G8R8A8 atlas and a glyph table; the path without extension.
        std::string Font(const std::string& name, std::uint32_t size)
        {
            // The two files differ only in their extension, so the path returned here stands for
            // the pair.
            const fs::path path = resources.path / "fonts" / name;
            fs::create_directories(path.parent_path());
            const auto atlas = BgraFile(size, size, 1);
            serial_test::WriteText(path.string() + ".dds", std::string(atlas.begin(), atlas.end()));
            serial_test::WriteText(path.string() + ".json", R"({"chars": [{"id": 65}]})");
            return path.string();
        }

        std::string List(const std::string& name, const std::string& text)
        {
            // Lists lie directly in the resources folder, beside the textures folder and outside
            // what the scan looks through.
            const std::string path = resources.File(name);
            serial_test::WriteText(path, text);
            return path;
        }

        // Throws if nothing is stored under the key, so a texture that failed to load fails the
        // test here and not with a misleading width.
        GLint Width(const std::string& key) { return TextureLevelParameter(assets->textures.at(key), 0, GL_TEXTURE_WIDTH); }
        GLint InternalFormat(const std::string& key) { return TextureLevelParameter(assets->textures.at(key), 0, GL_TEXTURE_INTERNAL_FORMAT); }

        // Keeps order and repeats, both of which the tests rely on.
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
        // "Gone" names a file that does not exist, so one entry loads and the other cannot.
        const std::string list = List("LevelOne.texture", "{\"Wall\": \"" + wall + " 1\", \"Gone\": \"" + resources.File("gone.dds") + " 0\"}");
        manager->LoadTextureList(list, false);
        ASSERT_EQ(assets->textures.size(), 1u);
        const u32 texture = assets->textures.at("Wall");
        EXPECT_EQ(InternalFormat("Wall"), LoadedFormat(GL_COMPRESSED_SRGB_ALPHA_S3TC_DXT1_EXT));
        manager->LoadTextureList(list, false);
        // The same GL name as before shows that the second load made no new texture.
        EXPECT_EQ(assets->textures.at("Wall"), texture);
        // A list records each entry on every load, including one that is already held and one that
        // failed.
        EXPECT_EQ(Names(manager->scene_list), (std::vector<std::string>{"Wall", "Gone", "Wall", "Gone"}));
        EXPECT_EQ(manager->scene_list[1].srgb, 0);
        EXPECT_TRUE(manager->editor_list.empty());

        // The flag selects editor_list. The scene list keeps its four entries.
        manager->LoadTextureList(list, true);
        EXPECT_EQ(Names(manager->editor_list), (std::vector<std::string>{"Wall", "Gone"}));
        EXPECT_EQ(manager->scene_list.size(), 4u);
    }

    TEST_F(textures_fixture, ListPathsMayHoldBlanks)
    {
        // Blanks in both the folder and the file name, so only the last one in the value may
        // separate the flag.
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
        // The list gives the held key another file, twice as wide, and the other colour space. A
        // width of 4 and an sRGB format below show that neither replaced what the material loaded.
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
        // No flag is given when a file is registered, and the entry is marked as sRGB.
        EXPECT_EQ(manager->editor_list[0].srgb, 1);

        // The same file again: read anew (it has changed on disk) and moved to the end.
        Texture("Walls/brick.dds", 8);
        // Reloading is tied to the entry in editor_list: the key and the path both match. The
        // width goes from 4 to 8, and the entry moves behind "Rock" instead of being added twice.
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
        // The key is held but editor_list has no entry for it, so the path is not enough to reload
        // the texture or to list it.
        manager->LoadTexture("Ground", ground);
        EXPECT_EQ(assets->textures.at("Ground"), loaded);
        EXPECT_EQ(manager->editor_list.size(), 2u);
    }

    TEST_F(textures_fixture, FailedFileIsListedAllTheSame)
    {
        // The entry is kept so that a file missing for now is not lost from the catalogue.
        manager->LoadTexture("Ghost", resources.File("ghost.dds"));
        EXPECT_FALSE(assets->textures.contains("Ghost"));
        EXPECT_EQ(Names(manager->editor_list), (std::vector<std::string>{"Ghost"}));
    }

    TEST_F(textures_fixture, MirroredFileLoadsUnderItsPlainName)
    {
        manager->LoadTexture("Stone_Mirrored", Texture("Rocks/Stone_Mirrored.dds"));
        ASSERT_TRUE(assets->textures.contains("Stone"));
        // The entry takes the key as its name too, not the name of the file.
        EXPECT_EQ(manager->editor_list[0].name, "Stone");

        // With the plain texture loaded from its own file, the mirrored file changes nothing.
        manager->LoadTexture("Pebble", Texture("Rocks/Pebble.dds", 8));
        // The key becomes "Pebble", which is registered with another path. The rule for another
        // file under a known name applies, and the width stays 8.
        manager->LoadTexture("Pebble_Mirrored", Texture("Rocks/Pebble_Mirrored.dds"));
        EXPECT_EQ(Width("Pebble"), 8);
        EXPECT_EQ(Names(manager->editor_list), (std::vector<std::string>{"Stone", "Pebble"}));
    }

    TEST_F(textures_fixture, FolderScanRegistersSubFolderFilesAndSavesTheCatalogue)
    {
        for (const char* file : {"Walls/brick.dds", "Skybox/Night/top.dds", "logo.dds", "Skybox/top.dds", "Walls/brick.DDS"})
            Texture(file);
        manager->LoadAllTextures();
        // The scan goes by path, so "Skybox/Night" comes before "Walls". Names alone would put
        // "brick" first.
        EXPECT_EQ(Names(manager->editor_list), (std::vector<std::string>{"top", "brick"}));
        EXPECT_TRUE(assets->textures.contains("brick"));
        EXPECT_FALSE(assets->textures.contains("logo"));
        const std::string catalogue = serial_test::ReadText(resources.File("textureload.texture"));
        // The saved file is compared with the text made from the list in memory, so nothing may be
        // added or lost on the way to disk.
        EXPECT_EQ(catalogue, assets::WriteTextureList(manager->editor_list));
        EXPECT_NE(catalogue.find("Walls/brick.dds 1"), std::string::npos);
    }

    TEST_F(textures_fixture, FolderScanWithoutTexturesFolderIsLogged)
    {
        serial_test::log_capture log;
        // No texture was written in this test, so the textures folder was never created.
        EXPECT_NO_THROW(manager->LoadAllTextures());
        EXPECT_NE(log.Text().find("textures"), std::string::npos);
        EXPECT_FALSE(fs::exists(resources.File("textureload.texture"))) << "an empty catalogue is not written";
    }

    TEST_F(textures_fixture, EmptyCatalogueLeavesTheFileAlone)
    {
        const std::string catalogue = List("textureload.texture", "{\"Kept\": \"kept.dds 1\"}");
        // Nothing has been registered, so editor_list is empty. Writing it out would wipe the
        // entry the file holds.
        manager->SaveTextureList();
        EXPECT_EQ(serial_test::ReadText(catalogue), "{\"Kept\": \"kept.dds 1\"}");
    }

    // The editor's start: the catalogue, then the scan, which reloads what it finds again at the
    // same path and rewrites the catalogue with each texture once.
    TEST_F(textures_fixture, EditorStartReloadsCataloguedTexturesTheScanFindsAgain)
    {
        const std::string brick = Texture("Walls/brick.dds");
        const std::string moss = Texture("Walls/moss.dds");
        // "brick" is both in the catalogue and on disk, "Sky" is listed without a file, and "moss"
        // is on disk only. Together they cover each way an entry can reach the rewritten
        // catalogue.
        const std::string catalogue = List("textureload.texture", assets::WriteTextureList({{"brick", brick, 1, 0}, {"Sky", resources.File("sky.dds"), 0, 0}}));
        manager->LoadTextureList(catalogue, true);
        // Changed between the two loads, so the width shows which of them the texture comes from.
        Texture("Walls/brick.dds", 8);
        manager->LoadAllTextures();

        EXPECT_EQ(Width("brick"), 8) << "read again by the scan";
        // "brick" was first in the catalogue and moves to the end when it is loaded again, which
        // leaves "Sky" in front. "moss" is new and follows.
        EXPECT_EQ(Names(manager->editor_list), (std::vector<std::string>{"Sky", "brick", "moss"}));
        const auto saved = assets::ParseTextureList(serial_test::ReadText(catalogue), catalogue);
        EXPECT_EQ(Names(saved), (std::vector<std::string>{"Sky", "brick", "moss"}));
        EXPECT_EQ(saved[2].path, moss);
    }

    TEST_F(textures_fixture, AFileUnderSeveralNamesIsLoadedOnceAndLastsUntilItsLastName)
    {
        const std::string wall = Texture("Walls/brick.dds");
        // Another path to the same file, so comparing path texts would not find it.
        fs::create_symlink(wall, resources.File("linked.dds"));
        const std::string other = Texture("Walls/other.dds");
        std::string text = "{";
        // 3000 names stay below the number of entries a list may have.
        for (int i = 0; i < 3000; ++i) text += "\"Wall" + std::to_string(i) + "\": \"" + wall + " 1\", ";
        text += "\"Linked\": \"" + resources.File("linked.dds") + " 1\", \"Linear\": \"" + wall + " 0\", \"Other\": \"" + other + " 1\"}";
        manager->LoadTextureList(List("shared.texture", text), false);

        // 3000 walls, "Linked", "Linear" and "Other" make 3003 keys, but only three GL textures
        // stand behind them.
        ASSERT_EQ(assets->textures.size(), 3003u);
        const u32 shared = assets->textures.at("Wall0");
        EXPECT_EQ(assets->textures.at("Wall2999"), shared);
        EXPECT_EQ(assets->textures.at("Linked"), shared) << "the same file through a link";
        EXPECT_NE(assets->textures.at("Linear"), shared) << "another colour space is another texture";
        EXPECT_NE(assets->textures.at("Other"), shared);
        EXPECT_EQ(manager->scene_list.size(), 3003u);

        // The texture goes with the last name that holds it.
        for (int i = 0; i < 3000; ++i) assets->UnloadTexture("Wall" + std::to_string(i));
        // "Linked" still holds the texture after all 3000 wall names are gone.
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
        // The path is the same and the content is not, so sharing by path alone would give "After"
        // the old texture, 4 wide.
        Texture("Walls/brick.dds", 8);
        assets->LoadTexture("After", wall, {.sRGB = true});
        EXPECT_NE(assets->textures.at("After"), assets->textures.at("Before"));
        EXPECT_EQ(Width("After"), 8);
    }

    // A list past a limit loads nothing, lists nothing, and says which limit with the figures.
    struct list_limit_case
    {
        const char* label;
        // A function, because the files can only be written once the fixture and its folder exist.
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
                 // Runs up to and including the limit, which makes 4097 entries, one too many. The
                 // last entry closes the object instead of adding a comma.
                 for (std::size_t i = 0; i <= texture_manager::max_list_entries; ++i)
                     text += "\"Wall" + std::to_string(i) + "\": \"" + wall + " 1\"" + (i < texture_manager::max_list_entries ? ", " : "}");
                 return f.List("many.texture", text);
             },
             {"many.texture", "4097 textures", "the 4096 a list may name"}},
            {"a list file too long",
             [](textures_fixture& f) {
                 const std::string path = f.List("long.texture", "{\"Small\": \"" + f.Texture("Walls/brick.dds") + " 1\"}");
                 // Lengthens a short, well formed list with zero bytes to one byte past the limit.
                 // The expected message gives the length, so the refusal must come from that and
                 // not from the parser.
                 fs::resize_file(path, texture_manager::max_list_bytes + 1);
                 return path;
             },
             {"long.texture", "4194305 bytes", "the 4194304 a list may be"}},
        };
        for (const list_limit_case& c : cases)
        {
            manager->scene_list.clear();
            // Compared as a count from before the load, since the asset manager is shared by the
            // cases.
            const std::size_t loaded = assets->textures.size();
            serial_test::log_capture log;
            manager->LoadTextureList(c.make_list(*this), false);
            EXPECT_EQ(assets->textures.size(), loaded) << c.label;
            EXPECT_TRUE(manager->scene_list.empty()) << c.label;
            for (const std::string& part : c.said) EXPECT_NE(log.Text().find(part), std::string::npos) << c.label << ": " << log.Text();
        }
    }

    // What GL keeps of a texture: every level as it is stored, compressed or four bytes a
    // texel, six times for a cube map.
    std::uint64_t GlHeldBytes(GLuint texture, int faces = 1)
    {
        std::uint64_t total = 0;
        for (GLint level = 0; level < TextureParameter(texture, GL_TEXTURE_IMMUTABLE_LEVELS); ++level)
        {
            // Which branch applies depends on whether the texture was expanded on loading. A 16 x
            // 16 BC1 level is 16 blocks of 8 bytes, 128 in all, and 1024 bytes once it is
            // expanded.
            if (TextureLevelParameter(texture, level, GL_TEXTURE_COMPRESSED))
                total += static_cast<std::uint64_t>(TextureLevelParameter(texture, level, GL_TEXTURE_COMPRESSED_IMAGE_SIZE));
            else
                total += std::uint64_t{4} * static_cast<std::uint64_t>(TextureLevelParameter(texture, level, GL_TEXTURE_WIDTH))
                         * static_cast<std::uint64_t>(TextureLevelParameter(texture, level, GL_TEXTURE_HEIGHT));
        }
        // The figures above are for one face. An expanded cube map of 8 x 8 with four levels has
        // 64 + 16 + 4 + 1 = 85 texels a face, so 340 bytes, and 2040 for all six.
        return total * static_cast<std::uint64_t>(faces);
    }

    // The budget counts a texture at what GL holds of it, expanded where textures are expanded,
    // from its file's header before it is read; a texture under two names once; and gives it
    // back once its last name goes.
    TEST_F(textures_fixture, TheBudgetCountsWhatGlHoldsOfEveryTexture)
    {
        const std::string a = BlockTexture("Walls/a.dds", block_format::bc1, 16, 16, 5);
        const std::string b = BlockTexture("Walls/b.dds", block_format::bc3, 32, 8, 3);
        // "A" and "A2" name the same file with the same flag, so they share one texture, which the
        // sum below counts once.
        manager->LoadTextureList(List("held.texture", "{\"A\": \"" + a + " 1\", \"A2\": \"" + a + " 1\", \"B\": \"" + b + " 0\"}"), false);
        assets->LoadFont("F", Font("f", 16));
        assets->skybox_cube_map = LoadCubeMap(SkyFaces(8, 4), &assets->texture_memory);
        ASSERT_TRUE(assets->textures.contains("A") && assets->textures.contains("B") && assets->skybox_cube_map != 0);
        ASSERT_NE(assets->fonts.at("F").atlas_texture, 0u);

        // Measured now, because the texture can no longer be asked once it is unloaded.
        const std::uint64_t a_bytes = GlHeldBytes(assets->textures.at("A"));
        EXPECT_EQ(assets->texture_memory.Held(),
                  a_bytes + GlHeldBytes(assets->textures.at("B")) + GlHeldBytes(assets->fonts.at("F").atlas_texture) + GlHeldBytes(assets->skybox_cube_map, 6));
        const std::uint64_t before = assets->texture_memory.Held();
        // Dropping one of two names must not give bytes back, or the budget would let in more than
        // there is room for.
        assets->UnloadTexture("A");
        EXPECT_EQ(assets->texture_memory.Held(), before) << "\"A2\" still holds the texture";
        assets->UnloadTexture("A2");
        EXPECT_EQ(assets->texture_memory.Held(), before - a_bytes);
    }

    // Every way a texture is loaded refuses, by name and before reading it, one that would pass
    // what textures may take; a list loads the rest of its entries.
    TEST_F(textures_fixture, ATexturePastTheBudgetIsRefusedByNameAndTheRestLoad)
    {
        struct budget_case
        {
            const char* label;
            // Says whether the large texture was made, which is expected to be false in each case.
            std::function<bool(textures_fixture&)> load; // whether the large texture was made
            const char* file;
            const char* said;
        };
        // Puts the large texture between two small ones, so the test sees that the load carries on
        // after a refusal. The large entry is still listed, like any file that fails to load.
        const auto small_list = [](textures_fixture& f, const std::string& large) {
            const std::string small = f.Texture("Walls/small.dds", 8);
            const std::string other = f.Texture("Walls/other.dds", 8);
            f.manager->LoadTextureList(f.List("level.texture", "{\"Small\": \"" + small + " 1\", \"Large\": \"" + large + " 1\", \"Other\": \"" + other + " 1\"}"), false);
            EXPECT_TRUE(f.assets->textures.contains("Small") && f.assets->textures.contains("Other")) << "the rest of the list loads";
            EXPECT_EQ(f.Names(f.manager->scene_list), (std::vector<std::string>{"Small", "Large", "Other"}));
            return f.assets->textures.contains("Large");
        };
        // The small textures take at most 8 x 8 x 4 = 256 bytes each and fit. The 64 x 64 BC3
        // texture with seven levels has 343 blocks of 16 bytes, 5488 in all, so it is too large
        // even without being expanded.
        const std::uint64_t small_limit = 4096;
        const budget_case cases[] = {
            {"a scene's texture list", [&](textures_fixture& f) { return small_list(f, f.BlockTexture("Walls/large.dds", block_format::bc3, 64, 64, 7)); },
             "large.dds", "where textures are held, and"},
            {"a file the editor registers (its folder scan, a dropped file)",
             [](textures_fixture& f) {
                 f.manager->LoadTexture("Large", f.BlockTexture("Walls/large.dds", block_format::bc3, 64, 64, 7));
                 return f.assets->textures.contains("Large");
             },
             "large.dds", "where textures are held, and"},
            {"a font atlas",
             [](textures_fixture& f) {
                 f.assets->LoadFont("Large", f.Font("large", 64));
                 // A font may be stored without its atlas, so a stored font alone does not mean
                 // that the texture was made.
                 return f.assets->fonts.contains("Large") && f.assets->fonts.at("Large").atlas_texture != 0;
             },
             "large.dds", "where textures are held, and"},
            {"the sky box", [](textures_fixture& f) { return LoadCubeMap(f.SkyFaces(64, 7), &f.assets->texture_memory) != 0; }, "right.dds",
             "no sky box is made: with six faces of its size it would take"},
            // 16384 x 16384 BC1 with two levels takes 160 MiB as stored: past what one texture may
            // take, wherever it is held. The file is sparse, and never read.
            {"a texture larger than one may be",
             [&](textures_fixture& f) {
                 // Replaces the small limit set by the loop, so that the refusal comes from the
                 // limit on one texture and not from the total.
                 f.assets->texture_memory = assets::texture_budget();
                 dds_description huge;
                 huge.width = huge.height = 16384;
                 huge.mip_count = 2;
                 const std::string path = f.resources.File("textures/huge.dds");
                 const auto header = DdsHeader(huge);
                 serial_test::WriteText(path, std::string(header.begin(), header.end()));
                 // 128 bytes of magic number and header, then the levels. BC1 takes half a byte a
                 // texel, so level 0 is 128 MiB and level 1 a quarter of that, which 5 / 4 adds:
                 // 160 MiB.
                 fs::resize_file(path, 128 + (std::uintmax_t{16384} * 16384) / 2 * 5 / 4);
                 return small_list(f, path);
             },
             "huge.dds", "more than the 96.0 MiB one texture may take"},
        };
        for (const budget_case& c : cases)
        {
            SCOPED_TRACE(c.label);
            // Starts each case with new managers, so no texture or entry is carried over from the
            // one before.
            TearDown();
            SetUp();
            // Set after SetUp, as the budget belongs to the asset manager that was just made.
            assets->texture_memory = assets::texture_budget(small_limit);
            serial_test::log_capture log;
            EXPECT_FALSE(c.load(*this));
            EXPECT_LE(assets->texture_memory.Held(), assets->texture_memory.Limit());
            // The file name is followed by its closing quote and the refusal, so a message about
            // another file, or one that mentions this file for another reason, does not count.
            EXPECT_NE(log.Text().find(c.file + std::string("\" is not loaded: ")), std::string::npos) << log.Text();
            EXPECT_NE(log.Text().find(c.said), std::string::npos) << log.Text();
        }
    }

    // A list may name files only inside the resources folder, as the game's own lists do; any
    // other path is refused by name without being opened, and its entry is not kept.
    TEST_F(textures_fixture, ListEntriesOutsideTheResourcesFolderAreRefusedByName)
    {
        serial_test::temp_folder outside;
        const auto file = BlockFile(block_format::bc1, 4, 4, 1);
        serial_test::WriteText(outside.File("ok.dds"), std::string(file.begin(), file.end()));
        // Begins with the resources folder and then leaves it, so comparing only the start of the
        // path would let it through.
        const std::string up = resources.path.string() + "/../" + outside.path.filename().string() + "/ok.dds";
        // Holds only if both temporary folders have the same parent. Without this check a wrong
        // path would be refused for the wrong reason.
        ASSERT_TRUE(fs::exists(up));
        const std::string inside = Texture("Walls/brick.dds");
        // "Dot" does lead to a file inside the folder, and "Relative" names one by its place in
        // that folder. Both are refused all the same: a path has to be written out in full from
        // the resources folder, with no dot parts.
        const std::pair<std::string, std::string> refused[] = {
            {"Up", up}, {"Absolute", outside.File("ok.dds")}, {"Passwd", "/etc/passwd"}, {"Relative", "textures/Walls/brick.dds"},
            {"Dot", resources.path.string() + "/./textures/Walls/brick.dds"},
        };
        std::string text = "{\"Inside\": \"" + inside + " 1\"";
        for (const auto& [name, path] : refused) text += ", \"" + name + "\": \"" + path + " 1\"";
        serial_test::log_capture log;
        manager->LoadTextureList(List("outside.texture", text + "}"), true);

        // Unlike a file that fails to load, a refused path leaves no entry, so it cannot end up in
        // a saved catalogue.
        EXPECT_EQ(Names(manager->editor_list), (std::vector<std::string>{"Inside"}));
        EXPECT_EQ(assets->textures.size(), 1u);
        for (const auto& [name, path] : refused)
            EXPECT_NE(log.Text().find("\"" + name + "\" is refused: its file \"" + path + "\" is not a path inside"), std::string::npos) << log.Text();
        // This message would mean that the content had been read, so its absence shows that the
        // refusal came first.
        EXPECT_EQ(log.Text().find("not a DDS file"), std::string::npos) << "/etc/passwd is not opened";
    }

    // Names from a list reach the log escaped, so a crafted one cannot forge a line, and a list
    // of thousands of bad entries writes a dozen lines, not thousands.
    TEST_F(textures_fixture, ListMessagesAreEscapedAndCountedPastTheFirstFew)
    {
        const std::string root = resources.path.string();
        // The doubled backslashes reach the JSON as escapes, and the parser turns them into a real
        // line break and a bell character. The names are therefore harmless in the file and become
        // harmful only once they are read.
        std::string text = "{\"Forged\": \"" + root + "/x\\n[2026-01-01 00:00:00.000] [info] forged.dds 1\", \"Bell\": \"" + root + "/b\\u0007ell.dds 1\"";
        for (int i = 0; i < 4000; ++i) text += ", \"Gone" + std::to_string(i) + "\": \"" + root + "/gone" + std::to_string(i) + ".dds 1\"";
        serial_test::log_capture log;
        manager->LoadTextureList(List("many.texture", text + "}"), false);

        const std::string said = log.Text();
        // Here the doubled backslash stands for one backslash and an n in the log, so the line
        // break is written out and does not take effect.
        EXPECT_NE(said.find("/x\\n[2026-01-01 00:00:00.000] [info] forged.dds\" is not loaded"), std::string::npos) << said.substr(0, 2000);
        EXPECT_NE(said.find("/b\\x07ell.dds"), std::string::npos);
        EXPECT_EQ(said.find("\n[2026-01-01"), std::string::npos) << "a forged line";
        EXPECT_EQ(said.find('\a'), std::string::npos);
        // Two special entries and 4000 missing files make 4002 warnings. Ten are written out and
        // one line counts the other 3,992, which stays within twelve lines.
        EXPECT_LE(std::count(said.begin(), said.end(), '\n'), 12) << said.substr(0, 2000);
        EXPECT_NE(said.find("… and 3,992 more warnings about texture list \"" + resources.File("many.texture") + "\""), std::string::npos) << said.substr(said.size() > 500 ? said.size() - 500 : 0);
        // The limit applies to the messages only and must not shorten the list itself.
        EXPECT_EQ(manager->scene_list.size(), 4002u) << "each entry is listed all the same";
    }

    // Asked to quit (here by the window's check, as a click on its close button would) in the
    // middle of a list or a folder scan, the load stops before the next file.
    TEST_F(textures_fixture, AQuitRequestStopsTheLoadBetweenFiles)
    {
        std::string text = "{";
        for (int i = 0; i < 5; ++i) text += std::string(i ? ", " : "") + "\"T" + std::to_string(i) + "\": \"" + Texture("Walls/t" + std::to_string(i) + ".dds") + " 1\"";
        const std::string list = List("five.texture", text + "}");

        // Closed once two textures are in (the expansion of each asks too, where textures are
        // expanded, so the number of checks says nothing of the number of files).
        platform::SetWindowCloseCheck([this] { return assets->textures.size() >= 2; });
        serial_test::log_capture log;
        manager->LoadTextureList(list, false);
        // The entries not reached are not listed either, which sets them apart from files that
        // were tried and failed.
        EXPECT_EQ(Names(manager->scene_list), (std::vector<std::string>{"T0", "T1"}));
        EXPECT_EQ(assets->textures.size(), 2u);
        EXPECT_NE(log.Text().find("five.texture\": loading stopped after 2 of 5 textures"), std::string::npos) << log.Text();

        // The check is still in place and still true, so the scan has to stop before its first
        // file.
        manager->LoadAllTextures();
        EXPECT_EQ(assets->textures.size(), 2u) << "nothing more once the request is made";
        EXPECT_FALSE(fs::exists(resources.File("textureload.texture"))) << "a scan cut short saves no catalogue";
        // The check captures the fixture and has to be removed before the test ends. Here it also
        // lets the next scan run.
        platform::SetWindowCloseCheck({});

        manager->LoadAllTextures();
        // The scan takes its names from the files, in lower case, so these are new keys beside
        // "T0" and "T1". Exactly five entries also show that the scan cut short had listed
        // nothing.
        EXPECT_EQ(Names(manager->editor_list), (std::vector<std::string>{"t0", "t1", "t2", "t3", "t4"}));
    }

    // A catalogue whose load a quit request cut short is not written over: the editor list
    // lacks the entries it did not reach.
    TEST_F(textures_fixture, ACatalogueLoadCutShortIsNotWrittenOver)
    {
        std::string text = "{";
        for (int i = 0; i < 5; ++i) text += std::string(i ? ", " : "") + "\"T" + std::to_string(i) + "\": \"" + Texture("Walls/t" + std::to_string(i) + ".dds") + " 1\"";
        // The name must be the one the manager uses for its catalogue, as LoadCatalogue is given
        // no path.
        const std::string catalogue = List("textureload.texture", text + "}");

        platform::SetWindowCloseCheck([this] { return assets->textures.size() >= 2; });
        serial_test::log_capture log;
        manager->LoadCatalogue();
        // Saved once while the request stands and once more after it is withdrawn. The second call
        // shows that the manager remembers the load that was cut short and does not merely ask
        // whether to quit.
        manager->SaveTextureList();
        platform::SetWindowCloseCheck({});
        manager->SaveTextureList();
        EXPECT_EQ(Names(manager->editor_list), (std::vector<std::string>{"T0", "T1"}));
        // The list in memory has two of the five entries, so writing it would have lost three. The
        // file must be the same to the byte.
        EXPECT_EQ(serial_test::ReadText(catalogue), text + "}");
    }
}
