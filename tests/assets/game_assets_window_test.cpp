/*
 * Loads the resources made by the build through the same managers the game uses, and checks that
 * what they refer to is really there: textures of materials, bones of animations, glyphs of fonts,
 * files of a level's texture list. The fixture gives each test a new asset_manager and captures
 * the log from its construction on. Several loaders carry on after a problem and only report it,
 * so most tests end by requiring an empty log. Lists of files or entries are first checked not to
 * be empty, because the loops over them would otherwise pass without testing anything.
 */
#include "assets/asset_manager.h"
#include "assets/shader_program.h"
#include "assets/texture_manager.h"
#include "ecs/scene_manager.h"
#include "serialization/scene_list.h"

#include "assets/gl_test_context.h"
#include "serialization/log_capture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>

// The game's own files, as the authoring tools write them into the resources folder at build
// time, loaded onto the GPU the way the renderer and the scene manager load them.
namespace
{
    using namespace corvane;
    using namespace assets_test;
    namespace fs = std::filesystem;

    // Tests run in build/bin, where the game finds its data.
    const fs::path resources = "../../resources";

    struct game_assets : gl_test
    {
        std::unique_ptr<asset_manager> assets;
        // Captures from the construction of the fixture, so a message logged while the asset
        // manager is made counts against the test too.
        serial_test::log_capture log;

        void SetUp() override
        {
            // The context has to be current before the asset manager exists, as its work is done
            // on GL objects.
            gl_test::SetUp();
            // If this fails, GoogleTest skips the test body but still calls TearDown, where
            // resetting the empty pointer does nothing.
            ASSERT_TRUE(fs::exists(resources / "models/nui/JumpToy.nui")) << "the build makes the game's assets (cmake --build build)";
            assets = std::make_unique<asset_manager>();
        }
        void TearDown() override
        {
            // The manager goes first, while the context is in use, so that the base class's error
            // check also covers what its destruction does.
            assets.reset();
            gl_test::TearDown();
        }

        // Nothing refused, dropped or left unloaded on the way.
        void ExpectCleanLog() { EXPECT_TRUE(log.Text().empty()) << log.Text(); }

        // Looks at the folder itself and not at its subfolders, in no particular order. The
        // extension includes its dot, and a folder that does not exist throws.
        std::vector<fs::path> Files(const fs::path& folder, const std::string& extension)
        {
            std::vector<fs::path> files;
            for (const auto& entry : fs::directory_iterator(folder))
                if (entry.path().extension() == extension) files.push_back(entry.path());
            return files;
        }
    };

    TEST_F(game_assets, EveryModelLoadsWithTheTexturesOfItsMaterials)
    {
        const std::vector<fs::path> files = Files(resources / "models/nui", ".nui");
        ASSERT_FALSE(files.empty());
        // All models are loaded before any is checked, so that one load damaging the entries of
        // another would show. The key is the file name without its extension: "JumpToy.nui"
        // becomes "JumpToy".
        for (const fs::path& file : files) assets->LoadModel(file.stem().string(), file.string());
        for (const fs::path& file : files)
        {
            SCOPED_TRACE(file.filename().string());
            // A model that was not stored makes at() throw, which GoogleTest reports as a failure
            // of this test.
            const asset_manager::model& model = assets->models.at(file.stem().string());
            ASSERT_FALSE(model.meshes.empty());
            for (const asset_manager::mesh& mesh : model.meshes)
            {
                EXPECT_NE(mesh.vertex_buffer, 0u);
                EXPECT_NE(mesh.index_buffer, 0u);
                EXPECT_TRUE(assets->materials.contains(mesh.material_name)) << mesh.material_name;
            }
        }
        // An empty key means the material has no texture of that kind. Any other key must be found
        // among the loaded textures.
        for (const auto& [name, material] : assets->materials)
            for (const std::string* key : {&material.ambient, &material.diffuse, &material.specular, &material.normal})
                if (!key->empty()) EXPECT_TRUE(assets->textures.contains(*key)) << name << ": " << *key;
        ExpectCleanLog();
    }

    TEST_F(game_assets, CharactersCarryTheAnimationsTheGameNames)
    {
        struct character
        {
            const char* model;
            std::vector<const char*> animations;
        };
        // The names are matched exactly, including the armature's prefix before the bar, so
        // renaming an armature or action in the authoring tool fails here.
        const character characters[] = {
            {"JumpToy", {"Armature|Idle", "Armature|Walk", "Armature|JumpStart", "Armature|JumpEnd"}},
            {"StrongToy",
             {"StrongToy_Armature|Idle", "StrongToy_Armature|WalkStraightForward", "StrongToy_Armature|WalkStraightBackward",
              "StrongToy_Armature|PushWalk", "StrongToy_Armature|PullWalk"}},
        };
        for (const character& c : characters)
        {
            SCOPED_TRACE(c.model);
            assets->LoadModel(c.model, (resources / "models/nui" / (std::string(c.model) + ".nui")).string());
            const asset_manager::model& model = assets->models.at(c.model);
            EXPECT_FALSE(model.bones.empty());
            for (const char* name : c.animations)
            {
                ASSERT_TRUE(model.animations.contains(name)) << name;
                const asset_manager::animation& animation = model.animations.at(name);
                EXPECT_GT(animation.duration, 0.0f) << name;
                // Both values must be above zero for playback: time is turned into ticks with the
                // rate and measured against the duration.
                EXPECT_GT(animation.ticks_per_second, 0.0f) << name;
                EXPECT_FALSE(animation.channels.empty()) << name;
                // Channels find their bones by name, so one whose name the skeleton lacks would
                // have nothing to move.
                for (const asset_manager::bone_channel& channel : animation.channels)
                    EXPECT_TRUE(model.bones.contains(channel.name)) << name << " moves " << channel.name << ", which the skeleton lacks";
            }
        }
        // The jump waits for its take-off this many ticks into the animation.
        EXPECT_GT(assets->models.at("JumpToy").animations.at("Armature|JumpStart").duration, 8.07f);
        ExpectCleanLog();
    }

    TEST_F(game_assets, FontsLoadWithEveryPrintableCharacter)
    {
        for (const char* name : {"arial", "FredokaOne"})
        {
            SCOPED_TRACE(name);
            // The path has no extension; one base name stands for the font as a whole.
            assets->LoadFont(name, (resources / "fonts" / name).string());
            ASSERT_TRUE(assets->fonts.contains(name));
            const asset_manager::font& font = assets->fonts.at(name);
            ASSERT_NE(font.atlas_texture, 0u);
            EXPECT_EQ(font.atlas_size, TextureLevelParameter(font.atlas_texture, 0, GL_TEXTURE_WIDTH));
            // From space, code 32, to tilde, code 126, which makes 95 characters. The map's keys
            // are signed 8-bit codes, hence the cast.
            for (char c = ' '; c <= '~'; ++c) EXPECT_TRUE(font.glyphs.contains(static_cast<std::int8_t>(c))) << c;
            // Both fonts are proportional, so equal advances would mean that the widths were not
            // read for each glyph.
            EXPECT_GT(font.glyphs.at('W').advance, font.glyphs.at('i').advance);
        }
        ExpectCleanLog();
    }

    TEST_F(game_assets, SkyBoxFacesMakeOneCubeMap)
    {
        std::vector<std::string> faces;
        for (const char* face : {"right", "left", "top", "bottom", "front", "back"})
            faces.push_back((resources / "textures/Skybox" / (std::string(face) + ".dds")).string());
        const GLuint cube = LoadCubeMap(faces);
        ASSERT_NE(cube, 0u);
        EXPECT_GT(TextureParameter(cube, GL_TEXTURE_IMMUTABLE_LEVELS), 1);
        glDeleteTextures(1, &cube);
        // The nonzero name above is not enough: a face that does not fit is left out with a log
        // line and the cube is still made, so only the empty log shows that all six went in.
        ExpectCleanLog();
    }

    TEST_F(game_assets, FirstLevelLoadsEveryTextureItsListNames)
    {
        const std::vector<scene::instance> scenes = scene::ReadSceneList((resources / "stateloading/StateList.json").string());
        ASSERT_FALSE(scenes.empty());
        texture_manager textures(*assets, resources);
        // The first scene in the list is taken as the first level, and its texture list is loaded
        // into the asset manager that the checks below look at.
        textures.LoadTextureList(scenes.front().texture_list_file, false);
        ASSERT_FALSE(textures.scene_list.empty());
        for (const texture_manager::texture_entry& entry : textures.scene_list)
        {
            ASSERT_TRUE(assets->textures.contains(entry.name)) << entry.name;
            const GLint format = TextureLevelParameter(assets->textures.at(entry.name), 0, GL_TEXTURE_INTERNAL_FORMAT);
            // Only entries marked sRGB have their format checked. Either compressed kind will do,
            // each in the form LoadedFormat gives when the loader expands blocks.
            if (entry.srgb)
                EXPECT_TRUE(format == LoadedFormat(GL_COMPRESSED_SRGB_ALPHA_S3TC_DXT1_EXT) || format == LoadedFormat(GL_COMPRESSED_SRGB_ALPHA_S3TC_DXT5_EXT))
                    << entry.name;
        }
        ExpectCleanLog();
    }

    // Every program of the game is a vertex and a fragment shader of one name.
    TEST_F(game_assets, EveryShippedShaderProgramLinksAndValidates)
    {
        const fs::path shaders = resources / "shaders";
        if (!fs::exists(shaders)) GTEST_SKIP() << "no shaders are shipped yet";
        std::size_t built = 0;
        for (const fs::path& vertex : Files(shaders, ".vert"))
        {
            fs::path fragment = vertex;
            fragment.replace_extension(".frag");
            // A vertex shader without a fragment shader of its name is passed over, so the count
            // at the end is needed to notice that no pair was found at all.
            if (!fs::exists(fragment)) continue;
            try
            {
                // Failure arrives as an exception. It is caught for each program, so that one
                // broken shader is reported by name and the rest are still built.
                const GLuint program = CreateShaderProgram(vertex.string(), fragment.string());
                glDeleteProgram(program);
                ++built;
            }
            catch (const std::exception& error)
            {
                ADD_FAILURE() << vertex.stem() << ": " << error.what();
            }
        }
        EXPECT_GT(built, 0u);
    }
}
