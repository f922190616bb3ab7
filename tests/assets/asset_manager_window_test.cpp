/*
 * Tests the asset manager against a real OpenGL context, reading buffers and textures back from
 * the driver instead of relying on the manager's own records. Fixtures build on each other: the
 * base one owns the context, a temporary folder and the manager, and others add material, model or
 * font files. Tests write small files, load them by name and then inspect the maps, the GL objects
 * and sometimes the log. Much of what is pinned concerns repeated names: textures, materials and
 * models keep the first entry, while a font is replaced.
 */
#include "assets/asset_manager.h"
#include "assets/built_in_models.h"

#include "assets/dds_builder.h"
#include "assets/gl_test_context.h"
#include "assets/nui_builder.h"
#include "serialization/log_capture.h"
#include "serialization/temp_folder.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>

#include <sys/inotify.h>
#include <unistd.h>

namespace
{
    using namespace corvane;
    using namespace assets_test;
    using bytes = std::vector<std::uint8_t>;

    struct assets_fixture : gl_test
    {
        serial_test::temp_folder folder;
        std::unique_ptr<asset_manager> assets;

        void SetUp() override
        {
            // The context comes first because the manager uploads its built-in models while it is
            // being constructed.
            gl_test::SetUp();
            assets = std::make_unique<asset_manager>();
        }
        void TearDown() override
        {
            // The manager deletes its GL objects on destruction, so it must go while the context
            // still exists. If a test has already reset it, this does nothing.
            assets.reset();
            gl_test::TearDown();
        }

        std::string Write(const std::string& name, const bytes& file)
        {
            const std::string path = folder.File(name);
            // Names may contain a folder, such as Wood/ambient.dds, which has to exist before the
            // file can be written.
            std::filesystem::create_directories(std::filesystem::path(path).parent_path());
            serial_test::WriteText(path, std::string(file.begin(), file.end()));
            return path;
        }

        // Reads the format of level 0 from the driver. An unknown key makes at() throw, which
        // fails the test.
        GLint InternalFormat(const std::string& key) { return TextureLevelParameter(assets->textures.at(key), 0, GL_TEXTURE_INTERNAL_FORMAT); }
    };

    void ExpectImmutableBuffer(GLuint buffer, GLint size)
    {
        // A fatal check leaves only this helper, not the calling test. It avoids querying a buffer
        // that was never made.
        ASSERT_NE(buffer, 0u);
        EXPECT_EQ(BufferParameter(buffer, GL_BUFFER_SIZE), size);
        EXPECT_EQ(BufferParameter(buffer, GL_BUFFER_IMMUTABLE_STORAGE), GL_TRUE);
        // Exact equality: contents may be updated through the API, but no mapping flag may be set.
        EXPECT_EQ(BufferParameter(buffer, GL_BUFFER_STORAGE_FLAGS), GL_DYNAMIC_STORAGE_BIT);
    }

    TEST_F(assets_fixture, BuiltInModelsAndSkyBoxAreUploaded)
    {
        const asset_manager::model& quad = assets->models.at("Quad");
        ASSERT_EQ(quad.meshes.size(), 1u);
        EXPECT_EQ(quad.primitive_mode, 4u);
        // Six vertices of 88 bytes make 528, and six 16-bit indices make 12. A change to the
        // vertex layout changes the 88 throughout these tests.
        ExpectImmutableBuffer(quad.meshes[0].vertex_buffer, 6 * 88);
        ExpectImmutableBuffer(quad.meshes[0].index_buffer, 6 * 2);
        EXPECT_EQ(quad.meshes[0].index_count, 6u);

        const asset_manager::model& plane = assets->models.at("Plane");
        // Plane holds the same buffer names as Quad, not copies, so deleting them for one model
        // would break the other.
        EXPECT_EQ(plane.meshes[0].vertex_buffer, quad.meshes[0].vertex_buffer);
        EXPECT_EQ(plane.meshes[0].index_buffer, quad.meshes[0].index_buffer);

        const asset_manager::model& screen = assets->models.at("Screen");
        EXPECT_EQ(screen.primitive_mode, 5u);
        ExpectImmutableBuffer(screen.meshes[0].vertex_buffer, 4 * 88);
        ExpectImmutableBuffer(screen.meshes[0].index_buffer, 4 * 2);

        // 36 positions of three 4-byte floats make 432 bytes.
        ExpectImmutableBuffer(assets->skybox_cube_buffer, 432);
        std::array<glm::vec3, 36> uploaded{};
        glGetNamedBufferSubData(assets->skybox_cube_buffer, 0, 432, uploaded.data());
        EXPECT_EQ(uploaded, assets::SkyboxCubePositions());
        EXPECT_EQ(assets->skybox_cube_map, 0u);
        EXPECT_EQ(assets->models.size(), 3u);
    }

    TEST_F(assets_fixture, DestructionReleasesEveryObject)
    {
        // The names are copied out first, because the maps that hold them are gone after the
        // reset.
        const GLuint quad_buffer = assets->models.at("Quad").meshes[0].vertex_buffer;
        const GLuint cube_buffer = assets->skybox_cube_buffer;
        assets->LoadTexture("Wall", Write("wall.dds", BlockFile(block_format::bc1, 4, 4, 1)), {});
        const GLuint wall = assets->textures.at("Wall");
        assets.reset();
        // The context is still current here, so a false answer means that the object was deleted.
        EXPECT_FALSE(glIsBuffer(quad_buffer));
        EXPECT_FALSE(glIsBuffer(cube_buffer));
        EXPECT_FALSE(glIsTexture(wall));
    }

    TEST_F(assets_fixture, TextureLoadsOncePerNameAndRetriesAfterAFailure)
    {
        const std::string path = folder.File("late.dds");
        // The key is returned even though the file does not exist, so only the textures map tells
        // whether a load succeeded.
        EXPECT_EQ(assets->LoadTexture("Late", path, {}), "Late");
        EXPECT_FALSE(assets->textures.contains("Late"));
        // The failed attempt left no entry under the name, so the same call can succeed once the
        // file is there.
        Write("late.dds", BlockFile(block_format::bc1, 4, 4, 1));
        EXPECT_EQ(assets->LoadTexture("Late", path, {}), "Late");
        ASSERT_TRUE(assets->textures.contains("Late"));
        const u32 first = assets->textures.at("Late");
        // File, block format, size and colour space all differ from the first load, so a
        // replacement would show in the format checked below.
        assets->LoadTexture("Late", Write("other.dds", BlockFile(block_format::bc3, 8, 8, 1)), {.sRGB = true});
        EXPECT_EQ(assets->textures.at("Late"), first) << "a present name keeps its texture";
        EXPECT_EQ(InternalFormat("Late"), LoadedFormat(GL_COMPRESSED_RGBA_S3TC_DXT1_EXT));
    }

    TEST_F(assets_fixture, UnloadTextureDeletesItAndForgetsUnknownNames)
    {
        assets->LoadTexture("Wall", Write("wall.dds", BlockFile(block_format::bc1, 4, 4, 1)), {});
        const u32 wall = assets->textures.at("Wall");
        // A name that was never loaded is ignored, and the texture that is present stays.
        assets->UnloadTexture("Never loaded");
        EXPECT_EQ(assets->textures.size(), 1u);
        assets->UnloadTexture("Wall");
        EXPECT_TRUE(assets->textures.empty());
        EXPECT_FALSE(glIsTexture(wall));
    }

    // Writes four texture files into a folder named after the material and returns their keys and
    // paths; nothing is loaded yet. Ambient and specular use BC1, diffuse and normal BC3, so the
    // two slots that share a block format differ in colour space once loaded.
    struct material_fixture : assets_fixture
    {
        asset_manager::material_textures Textures(const std::string& name)
        {
            asset_manager::material_textures t;
            t.ambient_key = name + "Ambient";
            t.ambient_path = Write(name + "/ambient.dds", BlockFile(block_format::bc1, 4, 4, 1));
            t.diffuse_key = name + "Diffuse";
            t.diffuse_path = Write(name + "/diffuse.dds", BlockFile(block_format::bc3, 4, 4, 1));
            t.specular_key = name + "Specular";
            t.specular_path = Write(name + "/specular.dds", BlockFile(block_format::bc1, 4, 4, 1));
            t.normal_key = name + "Normal";
            t.normal_path = Write(name + "/normal.dds", BlockFile(block_format::bc3, 4, 4, 1));
            return t;
        }
    };

    TEST_F(material_fixture, MaterialLoadsItsTexturesInTheirColourSpaces)
    {
        assets->LoadMaterial("Wood", Textures("Wood"));
        const asset_manager::material& wood = assets->materials.at("Wood");
        EXPECT_EQ(wood.ambient, "WoodAmbient");
        EXPECT_EQ(wood.diffuse, "WoodDiffuse");
        EXPECT_EQ(wood.specular, "WoodSpecular");
        EXPECT_EQ(wood.normal, "WoodNormal");
        // Ambient and diffuse hold colours and load as sRGB. Specular and normal hold plain values
        // and must stay linear, or sampling would bend them.
        EXPECT_EQ(InternalFormat("WoodAmbient"), LoadedFormat(GL_COMPRESSED_SRGB_ALPHA_S3TC_DXT1_EXT));
        EXPECT_EQ(InternalFormat("WoodDiffuse"), LoadedFormat(GL_COMPRESSED_SRGB_ALPHA_S3TC_DXT5_EXT));
        EXPECT_EQ(InternalFormat("WoodSpecular"), LoadedFormat(GL_COMPRESSED_RGBA_S3TC_DXT1_EXT));
        EXPECT_EQ(InternalFormat("WoodNormal"), LoadedFormat(GL_COMPRESSED_RGBA_S3TC_DXT5_EXT));
    }

    TEST_F(material_fixture, KnownMaterialChangesNothing)
    {
        assets->LoadMaterial("Wood", Textures("Wood"));
        // This only writes files, so the texture count below reflects the second LoadMaterial call
        // alone.
        asset_manager::material_textures other = Textures("Stone");
        assets->LoadMaterial("Wood", other);
        EXPECT_EQ(assets->materials.at("Wood").diffuse, "WoodDiffuse");
        EXPECT_EQ(assets->textures.size(), 4u) << "no texture of the second set is loaded";
    }

    TEST_F(material_fixture, SharedKeyTakesTheDiffuseColourSpace)
    {
        asset_manager::material_textures t = Textures("Metal");
        // Only the key is shared; the specular path still names its own BC1 file. Whichever slot
        // takes the key therefore shows in the format: sRGB DXT5 for diffuse, linear DXT1 for
        // specular.
        t.specular_key = t.diffuse_key;
        assets->LoadMaterial("Metal", t);
        // Four slots with one shared key leave three textures.
        EXPECT_EQ(assets->textures.size(), 3u);
        EXPECT_EQ(InternalFormat("MetalDiffuse"), LoadedFormat(GL_COMPRESSED_SRGB_ALPHA_S3TC_DXT5_EXT));
        EXPECT_EQ(assets->materials.at("Metal").specular, "MetalDiffuse");
    }

    TEST_F(material_fixture, MaterialKeepsKeysOfTexturesThatDidNotLoad)
    {
        asset_manager::material_textures t = Textures("Cloth");
        t.normal_path = folder.File("missing.dds");
        // Two kinds of absence in one material: normal has a key but no file, while ambient has
        // neither. Only diffuse and specular load, which gives the count of 2 below.
        t.ambient_key.clear();
        t.ambient_path.clear();
        assets->LoadMaterial("Cloth", t);
        EXPECT_EQ(assets->materials.at("Cloth").normal, "ClothNormal");
        EXPECT_FALSE(assets->textures.contains("ClothNormal"));
        EXPECT_FALSE(assets->textures.contains(""));
        EXPECT_EQ(assets->textures.size(), 2u);
    }

    struct model_fixture : material_fixture
    {
        void SetUp() override
        {
            material_fixture::SetUp();
            // Set after the base SetUp, which creates the manager. The temporary folder becomes
            // the one that model textures must lie in, so the files written by Textures are
            // accepted.
            assets->model_texture_folder = folder.path.string();
        }

        test_model Sample()
        {
            test_model model = SampleModel();
            const asset_manager::material_textures t = Textures("Body");
            // Both meshes get the same textures, as key and path pairs in the order ambient,
            // diffuse, normal, specular. In material_textures, specular comes before normal, so
            // the two orders must not be mixed up.
            for (test_mesh& mesh : model.meshes)
                mesh.textures = {t.ambient_key, t.ambient_path, t.diffuse_key, t.diffuse_path, t.normal_key, t.normal_path, t.specular_key, t.specular_path};
            return model;
        }
    };

    TEST_F(model_fixture, ModelMeshesAreUploadedWithTheirMaterial)
    {
        // The source model is kept so that the uploaded data can be compared with what was
        // written.
        const test_model written = Sample();
        assets->LoadModel("Toy", Write("Toy.nui", BuildNui(written)));
        const asset_manager::model& toy = assets->models.at("Toy");
        ASSERT_EQ(toy.meshes.size(), 2u);
        for (std::size_t m = 0; m < 2; ++m)
        {
            const asset_manager::mesh& mesh = toy.meshes[m];
            ExpectImmutableBuffer(mesh.vertex_buffer, static_cast<GLint>(written.meshes[m].vertices.size() * 88));
            ExpectImmutableBuffer(mesh.index_buffer, static_cast<GLint>(written.meshes[m].indices.size() * 2));
            // Sized from the mesh's own index count, so a wrong count fails the comparison just as
            // wrong contents do.
            std::vector<std::uint16_t> uploaded(mesh.index_count);
            glGetNamedBufferSubData(mesh.index_buffer, 0, static_cast<GLsizeiptr>(uploaded.size() * 2), uploaded.data());
            EXPECT_EQ(uploaded, written.meshes[m].indices);
            EXPECT_EQ(mesh.vertices.size(), written.meshes[m].vertices.size()) << "vertices stay in memory";
        }
        EXPECT_EQ(assets->materials.at("Body").normal, "BodyNormal");
        EXPECT_EQ(InternalFormat("BodyDiffuse"), LoadedFormat(GL_COMPRESSED_SRGB_ALPHA_S3TC_DXT5_EXT));
        EXPECT_EQ(InternalFormat("BodyNormal"), LoadedFormat(GL_COMPRESSED_RGBA_S3TC_DXT5_EXT));
        EXPECT_EQ(toy.animations.size(), 2u);
        EXPECT_EQ(toy.bones.size(), 3u);
    }

    // A model a level brings names its textures by path: one outside the game's folder (beside
    // it, reached by climbing out, or the kernel's files) is refused by name and never opened.
    TEST_F(model_fixture, TexturesOutsideTheFolderAreRefusedByNameUnopened)
    {
        serial_test::temp_folder elsewhere;
        const std::string outside = elsewhere.File("diffuse.dds");
        const bytes dds = BlockFile(block_format::bc3, 4, 4, 1);
        serial_test::WriteText(outside, std::string(dds.begin(), dds.end()));
        const asset_manager::material_textures inside = Textures("Body");
        test_model model = SampleModel();
        for (test_mesh& mesh : model.meshes)
        {
            // This path begins with the permitted folder and leaves it through "..", so comparing
            // prefixes alone would accept it. It reaches the real file because the two temporary
            // folders are siblings.
            const std::string climbing = folder.path.string() + "/../" + elsewhere.path.filename().string() + "/diffuse.dds";
            mesh.textures = {inside.ambient_key, inside.ambient_path, "BodyDiffuse", outside, "BodyNormal", climbing, "BodySpecular", "/proc/self/environ"};
        }
        // Non-blocking, so that the read at the end returns at once when there are no events.
        const int events = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        ASSERT_GE(events, 0);
        // The watch starts after the outside file was written, so the test's own write is not
        // recorded. Watching a directory also reports files opened inside it.
        ASSERT_GE(::inotify_add_watch(events, elsewhere.path.c_str(), IN_ALL_EVENTS), 0);

        serial_test::log_capture log;
        assets->LoadModel("Toy", Write("Toy.nui", BuildNui(model)));
        EXPECT_EQ(assets->models.at("Toy").meshes.size(), 2u);
        // Refusal applies to a single slot: the ambient texture of the same mesh still loads.
        EXPECT_TRUE(assets->textures.contains("BodyAmbient"));
        for (const char* key : {"BodyDiffuse", "BodyNormal", "BodySpecular"}) EXPECT_FALSE(assets->textures.contains(key)) << key;
        EXPECT_EQ(assets->materials.at("Body").diffuse, "BodyDiffuse") << "a refused slot keeps its key";
        for (const char* refused : {"diffuse texture \"BodyDiffuse\" of mesh 0 is refused", "normal texture \"BodyNormal\" of mesh 0 is refused",
                                    "specular texture \"BodySpecular\" of mesh 0 is refused: its file \"/proc/self/environ\" is not a path inside"})
            EXPECT_NE(log.Text().find(refused), std::string::npos) << refused << "\n" << log.Text();
        char seen[4096];
        // With nothing queued, a non-blocking read returns -1. The watch covers only the outside
        // folder, so the refusal of the /proc path rests on the log check above.
        EXPECT_EQ(::read(events, seen, sizeof seen), -1) << "the folder outside was opened";
        ::close(events);
    }

    // A name or path no file can have is refused where the model is read, in the words every
    // reader gives such a name.
    TEST_F(model_fixture, TexturesNamedLongerThanAPathAreRefused)
    {
        const asset_manager::material_textures inside = Textures("Body");
        // PATH_MAX counts the terminating null, so the longest usable name has PATH_MAX - 1
        // characters and this key is one too long.
        const std::string long_key(PATH_MAX, 'k');
        const std::string long_path = folder.path.string() + "/" + std::string(PATH_MAX, 'p');
        test_model model = SampleModel();
        // Each bad slot has a single fault: diffuse has a long name with a good path, normal a
        // good name with a long path. The message must say which of the two was at fault.
        for (test_mesh& mesh : model.meshes)
            mesh.textures = {inside.ambient_key, inside.ambient_path, long_key, inside.diffuse_path, "BodyNormal", long_path, inside.specular_key, inside.specular_path};

        serial_test::log_capture log;
        assets->LoadModel("Toy", Write("Toy.nui", BuildNui(model)));
        EXPECT_EQ(assets->models.at("Toy").meshes.size(), 2u);
        EXPECT_TRUE(assets->textures.contains("BodyAmbient"));
        EXPECT_FALSE(assets->textures.contains("BodyNormal"));
        const std::string limit = " a name or path may be";
        // One message is looked for on mesh 0 and the other on mesh 1, so reporting has to go on
        // past the first mesh.
        for (const std::string refused :
             {"diffuse texture of mesh 0 is refused: its name is " + std::to_string(PATH_MAX) + " bytes long, more than the " + std::to_string(PATH_MAX - 1) + limit,
              "normal texture of mesh 1 is refused: its file is " + std::to_string(long_path.size()) + " bytes long, more than the " + std::to_string(PATH_MAX - 1) + limit})
            EXPECT_NE(log.Text().find(refused), std::string::npos) << refused << "\n" << log.Text().substr(0, 3000);
    }

    TEST_F(model_fixture, SecondLoadUnderANameLeavesTheFirstModel)
    {
        assets->LoadModel("Toy", Write("Toy.nui", BuildNui(Sample())));
        const GLuint buffer = assets->models.at("Toy").meshes[0].vertex_buffer;
        // The second file is a model without meshes, so replacing the first would leave the mesh
        // list empty.
        assets->LoadModel("Toy", Write("Empty.nui", BuildNui(test_model{})));
        EXPECT_EQ(assets->models.at("Toy").meshes.size(), 2u);
        EXPECT_EQ(assets->models.at("Toy").meshes[0].vertex_buffer, buffer);
    }

    TEST_F(model_fixture, UnreadableModelIsStoredEmptyAndStays)
    {
        serial_test::log_capture log;
        const std::string path = folder.File("Late.nui");
        // Unlike a texture, a model that fails to load still takes its name, with no meshes.
        assets->LoadModel("Late", path);
        ASSERT_TRUE(assets->models.contains("Late"));
        EXPECT_TRUE(assets->models.at("Late").meshes.empty());
        EXPECT_NE(log.Text().find("Late.nui"), std::string::npos);
        Write("Late.nui", BuildNui(Sample()));
        // The file is now valid, but the name is taken, so the model stays empty.
        assets->LoadModel("Late", path);
        EXPECT_TRUE(assets->models.at("Late").meshes.empty());

        bytes broken = BuildNui(Sample());
        // Half a file starts like a real model and then breaks off, so it is refused only after
        // reading has begun.
        broken.resize(broken.size() / 2);
        assets->LoadModel("Broken", Write("Broken.nui", broken));
        EXPECT_TRUE(assets->models.at("Broken").meshes.empty());
        EXPECT_FALSE(assets->materials.contains("Body")) << "a refused file loads no material";
    }

    TEST_F(model_fixture, MeshOfAKnownMaterialLoadsNoTexture)
    {
        asset_manager::material_textures first = Textures("First");
        // The name Body is taken before the model arrives, with textures whose keys start with
        // First. Sample writes its own Body files, and none of them may be loaded.
        assets->LoadMaterial("Body", first);
        const std::size_t loaded = assets->textures.size();
        assets->LoadModel("Toy", Write("Toy.nui", BuildNui(Sample())));
        EXPECT_EQ(assets->textures.size(), loaded);
        EXPECT_EQ(assets->models.at("Toy").meshes[0].material_name, "Body");
        EXPECT_EQ(assets->materials.at("Body").diffuse, "FirstDiffuse");
    }

    struct font_fixture : assets_fixture
    {
        // Returns the path without an extension, as LoadFont takes it; the atlas and the glyph
        // table are told apart by .dds and .json.
        std::string Font(const std::string& name, std::uint32_t size, const std::string& glyphs)
        {
            Write(name + ".dds", BgraFile(size, size, 1));
            serial_test::WriteText(folder.File(name + ".json"), glyphs);
            return folder.File(name);
        }
    };

    TEST_F(font_fixture, FontHoldsItsAtlasAndGlyphs)
    {
        assets->LoadFont("arial", Font("arial", 256, R"({"chars": [{"id": 65, "x": 3, "xadvance": 9}]})"));
        const asset_manager::font& arial = assets->fonts.at("arial");
        EXPECT_NE(arial.atlas_texture, 0u);
        // 256 differs from the 512 that a font without an atlas reports, so the size must come
        // from the loaded texture.
        EXPECT_EQ(arial.atlas_size, 256) << "the atlas's real edge";
        EXPECT_EQ(TextureLevelParameter(arial.atlas_texture, 0, GL_TEXTURE_WIDTH), 256);
        ASSERT_EQ(arial.glyphs.size(), 1u);
        // Glyphs are keyed by character code: id 65 is 'A', and its xadvance of 9 becomes the
        // advance.
        EXPECT_EQ(arial.glyphs.at('A').advance, 9);
    }

    TEST_F(font_fixture, SecondFontOfANameReplacesTheFirst)
    {
        assets->LoadFont("title", Font("first", 64, R"({"chars": [{"id": 65}]})"));
        // The handle is copied now, because the next load replaces the font that holds it.
        const u32 first_atlas = assets->fonts.at("title").atlas_texture;
        assets->LoadFont("title", Font("second", 128, R"({"chars": [{"id": 66}, {"id": 67}]})"));
        const asset_manager::font& title = assets->fonts.at("title");
        // Two glyphs, not three: the new table replaces the old one and is not merged with it.
        EXPECT_EQ(title.glyphs.size(), 2u);
        EXPECT_EQ(title.atlas_size, 128);
        EXPECT_FALSE(glIsTexture(first_atlas)) << "the replaced atlas is released";
    }

    TEST_F(font_fixture, FontWithoutGlyphTableIsNotStored)
    {
        const std::string path = Font("lonely", 64, "{}");
        // Only the table is removed; the atlas stays, so the glyph table alone decides that the
        // font is not stored.
        std::filesystem::remove(path + ".json");
        serial_test::log_capture log;
        assets->LoadFont("lonely", path);
        EXPECT_FALSE(assets->fonts.contains("lonely"));
        EXPECT_NE(log.Text().find("lonely.json"), std::string::npos);
    }

    TEST_F(font_fixture, FontWithoutAtlasKeepsItsGlyphs)
    {
        const std::string path = Font("blind", 64, R"({"chars": [{"id": 65}]})");
        // The reverse case: without its atlas the font is still stored, with texture 0, its glyphs
        // and an edge of 512 instead of the 64 of the removed file.
        std::filesystem::remove(path + ".dds");
        assets->LoadFont("blind", path);
        const asset_manager::font& blind = assets->fonts.at("blind");
        EXPECT_EQ(blind.atlas_texture, 0u);
        EXPECT_EQ(blind.atlas_size, 512);
        EXPECT_EQ(blind.glyphs.size(), 1u);
    }
}
