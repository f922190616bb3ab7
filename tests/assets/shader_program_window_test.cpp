/*
 * Builds GL programs from shader files on disk and checks both the finished program and what a
 * failed build reports and leaves behind. The fixture writes a working pair of files and one file
 * per kind of failure into a temporary folder, and FailureOf turns a thrown error into text that a
 * test can compare. The tests take a build through its stages: opening, the size limit, compiling,
 * linking and validating. The last test goes through asset_manager, which keeps a program under a
 * name.
 */
#include "assets/asset_manager.h"
#include "assets/shader_program.h"

#include "assets/gl_test_context.h"
#include "serialization/temp_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>

namespace
{
    using namespace corvane;
    using namespace assets_test;

    constexpr const char* vertex_source = R"(#version 450 core
layout(location = 0) in vec3 aPosition;
out vec2 vCoords;
void main() { vCoords = aPosition.xy; gl_Position = vec4(aPosition, 1.0); }
)";
    constexpr const char* fragment_source = R"(#version 450 core
in vec2 vCoords;
out vec4 oColour;
void main() { oColour = vec4(vCoords, 0.0, 1.0); }
)";
    // Reads the varying with another type than the vertex stage writes it: each stage compiles,
    // the program does not link.
    constexpr const char* mismatched_fragment = R"(#version 450 core
in vec3 vCoords;
out vec4 oColour;
void main() { oColour = vec4(vCoords, 1.0); }
)";
    // Two samplers of different kinds on the default unit 0: it links, and fails validation.
    constexpr const char* invalid_fragment = R"(#version 450 core
uniform sampler2D uFlat;
uniform samplerCube uCube;
out vec4 oColour;
void main() { oColour = texture(uFlat, vec2(0.5)) + texture(uCube, vec3(1.0)); }
)";

    struct shader_files : gl_test
    {
        // Declared before the paths because members are initialised in declaration order, and each
        // path below is made by calling this object.
        serial_test::temp_folder folder;
        std::string vertex = folder.File("plain.vert");
        std::string fragment = folder.File("plain.frag");
        // Only a path: SetUp writes no file here, so opening it fails.
        std::string missing = folder.File("missing.frag");
        std::string empty = folder.File("empty.vert");
        std::string broken = folder.File("broken.frag");
        std::string mismatched = folder.File("mismatched.frag");
        std::string invalid = folder.File("invalid.frag");

        void SetUp() override
        {
            gl_test::SetUp();
            serial_test::WriteText(vertex, vertex_source);
            serial_test::WriteText(fragment, fragment_source);
            serial_test::WriteText(empty, "");
            // The version line is valid and the body is not, so the failure comes from compiling
            // and not from opening the file.
            serial_test::WriteText(broken, "#version 450 core\nvoid main() { this is not GLSL }\n");
            serial_test::WriteText(mismatched, mismatched_fragment);
            serial_test::WriteText(invalid, invalid_fragment);
        }

        // Returns the text of a std::runtime_error, or "no failure" when the build succeeds. An
        // exception of another type is not caught and fails the calling test.
        std::string FailureOf(const std::string& vertex_path, const std::string& fragment_path)
        {
            try
            {
                CreateShaderProgram(vertex_path, fragment_path);
            }
            catch (const std::runtime_error& error)
            {
                return error.what();
            }
            return "no failure";
        }
    };

    TEST_F(shader_files, BuiltProgramHoldsTheOnlyReferenceToItsShaders)
    {
        const GLuint program = CreateShaderProgram(vertex, fragment);
        ASSERT_NE(program, 0u);
        EXPECT_TRUE(glIsProgram(program));
        // A program's validate status is GL_FALSE until it has been validated, so reading GL_TRUE
        // shows that the build ran the validation itself and that it passed.
        GLint status = GL_FALSE;
        glGetProgramiv(program, GL_VALIDATE_STATUS, &status);
        EXPECT_EQ(status, GL_TRUE);

        // Room for four names although two are expected: GL returns no more than the array holds,
        // so with room for two a third attached shader would go unnoticed.
        GLuint shaders[4] = {};
        GLsizei count = 0;
        glGetAttachedShaders(program, 4, &count, shaders);
        ASSERT_EQ(count, 2);
        for (GLsizei i = 0; i < count; ++i)
        {
            GLint deleted = GL_FALSE;
            // Deleting a shader that is still attached only flags it. The flag shows that the
            // build has given up its own hold and that the program alone keeps the shader alive.
            glGetShaderiv(shaders[i], GL_DELETE_STATUS, &deleted);
            EXPECT_EQ(deleted, GL_TRUE) << "a shader object outlives the program";
        }
        // Deleting the program detaches its shaders, and those already flagged go with it, which
        // the next line checks.
        glDeleteProgram(program);
        for (GLsizei i = 0; i < count; ++i) EXPECT_FALSE(glIsShader(shaders[i]));
    }

    TEST_F(shader_files, FailuresCarryTheirMessages)
    {
        struct failure
        {
            const char* what;
            std::string vertex, fragment;
            const char* message;
            std::string named; // the file the message must name
            bool opens;        // GL's log follows
        };
        // Each row breaks one stage and leaves the earlier ones intact. The second row has two bad
        // files and expects the vertex file to be named, which fixes the order in which they are
        // read.
        const failure failures[] = {
            {"a missing vertex file", missing, fragment, "Shader file failed to open", missing, false},
            {"a missing vertex file, the fragment file is not looked at", missing, broken, "Shader file failed to open", missing, false},
            {"a missing fragment file after the vertex stage compiled", vertex, missing, "Shader file failed to open", missing, false},
            {"an empty vertex file", empty, fragment, "Program Error Log: ", empty, true},
            {"a fragment stage that does not compile", vertex, broken, "Program Error Log: ", broken, true},
            {"stages that do not link", vertex, mismatched, "Program Error Log: ", mismatched, true},
            {"a program that does not validate", vertex, invalid, "Program Error Log: ", invalid, true},
        };
        for (const failure& f : failures)
        {
            const std::string message = FailureOf(f.vertex, f.fragment);
            // Searching backwards from position 0 can only match at the very start, so this tests
            // for a prefix.
            EXPECT_EQ(message.rfind(f.message, 0), 0u) << f.what << ": " << message;
            EXPECT_NE(message.find(f.named), std::string::npos) << f.what << ": the message names the file: " << message;
            if (!f.opens) continue;
            // The 4 leaves room for quotes and separators around the file name. The prefix is 19
            // characters, so with a 30-character path the message must be longer than 53, which
            // takes some text from GL.
            EXPECT_GT(message.size(), std::string(f.message).size() + f.named.size() + 4) << f.what << ": the log follows the prefix";
        }
    }

    // The fragment shader padded with comment lines to exactly `bytes`.
    std::string PaddedFragment(std::size_t bytes)
    {
        std::string source = fragment_source;
        // 3 + 60 + 1 = 64 bytes a line.
        const std::string line = "// " + std::string(60, 'x') + "\n";
        while (source.size() + line.size() <= bytes) source += line;
        // Fills the rest with one shorter comment of at least three bytes: two slashes and the
        // line end. The source is 104 bytes, so 65536 takes 1022 full lines and leaves 24 bytes,
        // and 65537 leaves 25.
        if (source.size() < bytes) source += "//" + std::string(bytes - source.size() - 3, 'x') + "\n";
        return source;
    }

    TEST_F(shader_files, SourceAtTheSizeLimitBuildsAndOneBytePastIsRefusedByName)
    {
        struct size_case
        {
            std::size_t bytes;
            bool builds;
        };
        // 64 KiB: eleven times the game's largest shader, far short of what keeps a compiler busy.
        const size_case cases[] = {{65536, true}, {65537, false}};
        for (const size_case& c : cases)
        {
            const std::string padded = folder.File("padded" + std::to_string(c.bytes) + ".frag");
            serial_test::WriteText(padded, PaddedFragment(c.bytes));
            // Makes sure that the file on disk has the intended length, so the result below speaks
            // of the limit and not of the padding.
            ASSERT_EQ(std::filesystem::file_size(padded), c.bytes);
            const std::string message = FailureOf(vertex, padded);
            if (c.builds)
            {
                EXPECT_EQ(message, "no failure") << c.bytes;
                continue;
            }
            EXPECT_EQ(message, "Shader file failed to open: \"" + padded + "\": it is " + std::to_string(c.bytes) + " bytes long, more than the 65536 allowed");
        }
    }

    TEST_F(shader_files, FailedBuildLeavesNoObjectsBehind)
    {
        // GL hands out names upwards from the last one used; a probe shows where a build starts.
        for (const std::string* fragment_path : {&missing, &broken, &mismatched, &invalid})
        {
            // The search below starts at the probe's own name, so an object is also found if GL
            // hands that name out again.
            const GLuint probe = glCreateProgram();
            glDeleteProgram(probe);
            EXPECT_THROW(CreateShaderProgram(vertex, *fragment_path), std::runtime_error);
            // Programs and shaders share one set of names in GL, so each name is asked about as
            // both. Sixteen names leave ample room for one program and two shaders.
            for (GLuint name = probe; name < probe + 16; ++name)
            {
                EXPECT_FALSE(glIsProgram(name)) << *fragment_path << ": program " << name;
                EXPECT_FALSE(glIsShader(name)) << *fragment_path << ": shader " << name;
            }
        }
    }

    // A program that was never linked has an empty info log, so nothing may follow the prefix.
    TEST_F(shader_files, ErrorLogOfAnObjectWithoutLogIsThePrefixAlone)
    {
        const GLuint program = glCreateProgram();
        EXPECT_EQ(ShaderErrorLog(program, false), "Program Error Log: ");
        glDeleteProgram(program);
    }

    TEST_F(shader_files, AssetManagerStoresProgramsOncePerName)
    {
        asset_manager assets;
        assets.LoadShader("Plain", vertex, fragment);
        const u32 program = assets.shader_programs.at("Plain");
        EXPECT_TRUE(glIsProgram(program));
        // Both paths are missing, so any attempt to read them would throw. Not throwing shows that
        // the stored name is found first.
        EXPECT_NO_THROW(assets.LoadShader("Plain", missing, missing)) << "a stored name is not built again";
        EXPECT_EQ(assets.shader_programs.at("Plain"), program);

        EXPECT_THROW(assets.LoadShader("Broken", vertex, broken), std::runtime_error);
        // A failed build must not leave an entry, not even one holding 0, or a later load under
        // that name would take it as stored.
        EXPECT_FALSE(assets.shader_programs.contains("Broken"));
        EXPECT_EQ(assets.shader_programs.size(), 1u);
    }
}
