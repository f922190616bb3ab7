// The renderer on a real GL 4.5 context: its programs, its targets and frames read back.
#include "renderer/renderer.h"

#include "assets/asset_manager.h"
#include "assets/gl_test_context.h"
#include "renderer/renderer_fixture.h"
#include "components/animation.h"
#include "ecs/coordinator.h"
#include "renderer/tile_marks.h"
#include "renderer/free_camera.h"
#include "renderer/frame_gather.h"
#include "renderer/game_models.h"
#include "renderer/render_system.h"
#include "serialization/log_capture.h"
#include "components/dialogue.h"
#include "systems/animator_system.h"
#include "systems/dialogue_system.h"
#include "systems/parentchild_system.h"

#include <GL/glew.h>
#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>
#include <stb/stb_image_write.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

namespace
{
    using namespace corvane;

    // Channels run from 0 to 1, since At divides each byte by 255.
    struct rgb
    {
        float r = 0, g = 0, b = 0;
        // A plain mean with no weighting by hue, so every channel counts alike: pure yellow (1, 1,
        // 0) comes out at 0.67 and pure blue at 0.33. The thresholds in the tests are set against
        // this measure.
        float Brightness() const { return (r + g + b) / 3.0f; }
    };

    // A frame as bytes, bottom row first, as GL reads it.
    struct image
    {
        // The three fields must agree: pixels holds width * height * 4 bytes, RGBA with no padding
        // between rows. At and Save compute offsets from that layout and check nothing.
        int width = 0;
        int height = 0;
        std::vector<std::uint8_t> pixels;

        // The caller keeps x and y inside the frame; y counts up from the bottom row. Alpha is
        // dropped. In a frame 480 wide, At(2, 1) starts at byte (480 + 2) * 4 = 1928.
        rgb At(int x, int y) const
        {
            const std::size_t i = (static_cast<std::size_t>(y) * width + x) * 4;
            return {pixels[i] / 255.0f, pixels[i + 1] / 255.0f, pixels[i + 2] / 255.0f};
        }

        // The mean colour of a square around a pixel.
        rgb Around(glm::ivec2 centre, int half = 2) const
        {
            // The square has sides of 2 * half + 1 pixels, so the default averages 25 of them.
            // That evens out texture grain and one-pixel errors in a projected position.
            rgb sum;
            int count = 0;
            for (int y = centre.y - half; y <= centre.y + half; ++y)
                for (int x = centre.x - half; x <= centre.x + half; ++x)
                {
                    // Clamping lets a centre lie at or past the frame's edge: the border pixels
                    // are then counted more than once, and count stays that of the full square.
                    const rgb c = At(std::clamp(x, 0, width - 1), std::clamp(y, 0, height - 1));
                    sum.r += c.r, sum.g += c.g, sum.b += c.b;
                    ++count;
                }
            return {sum.r / count, sum.g / count, sum.b / count};
        }

        // Saved top row first, as pictures are, under the build folder.
        void Save(const std::string& file) const
        {
            // GL's row 0 is the bottom one and a PNG's is the top one, so row y goes to height - 1
            // - y: in a frame 270 high, row 0 becomes row 269.
            std::vector<std::uint8_t> flipped(pixels.size());
            const std::size_t row = static_cast<std::size_t>(width) * 4;
            for (int y = 0; y < height; ++y)
                std::copy_n(pixels.begin() + static_cast<std::ptrdiff_t>(y * row), row, flipped.begin() + static_cast<std::ptrdiff_t>((height - 1 - y) * row));
            // The path is relative to the working directory, so the picture lands one folder above
            // wherever the tests run. The last argument is the row stride in bytes, which matches
            // the unpadded rows.
            stbi_write_png(("../" + file).c_str(), width, height, 4, flipped.data(), width * 4);
        }
    };

    // Reads the renderer's own final target at the renderer's size, so the result depends neither
    // on the window's size nor on a buffer swap. RGBA rows are a multiple of four bytes, which
    // suits GL's default pack alignment and leaves no gaps. The read framebuffer is set back to
    // the window's afterwards.
    image ReadFinal(const renderer& drawing)
    {
        image read{static_cast<int>(drawing.width), static_cast<int>(drawing.height), {}};
        read.pixels.resize(static_cast<std::size_t>(read.width) * read.height * 4);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, drawing.final_target.fbos[0]);
        glReadPixels(0, 0, read.width, read.height, GL_RGBA, GL_UNSIGNED_BYTE, read.pixels.data());
        glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
        return read;
    }

    // An interface 1920 by 1080 units with the origin in the middle and y up: (960, 540) is the
    // top right corner whatever size the frame has. With the eye at z = 10 and a near plane of 1,
    // things must lie below z = 9 to show.
    render::camera_matrices InterfaceCamera()
    {
        return {glm::lookAtRH(glm::vec3(0, 0, 10), glm::vec3(0), glm::vec3(0, 1, 0)), glm::orthoRH_NO(-960.0f, 960.0f, -540.0f, 540.0f, 1.0f, 200.0f)};
    }

    // The aspect is fixed at 16:9, so the tests that look up projected points use frames of that
    // shape, such as 480 x 270. The up vector is +y, so eye and target must not stand straight
    // above one another.
    render::camera_matrices LookAt(glm::vec3 eye, glm::vec3 target)
    {
        return {glm::lookAtRH(eye, target, glm::vec3(0, 1, 0)), glm::perspectiveRH_NO(2.0f * free_camera::half_fov, 16.0f / 9.0f, 0.5f, 200.0f)};
    }

    // Where a world point lands in a frame of the given size.
    glm::ivec2 Project(const render::camera_matrices& camera, glm::vec3 point, int width, int height)
    {
        // The result counts from the bottom left, as image::At does. After the division by w the
        // visible range is -1 to 1, so a point in the middle of the view lands at x = 240 in a
        // frame 480 wide. The point must be in front of the camera: a negative w would mirror it.
        // A point off to the side gives a pixel outside the frame, which Around clamps but At does
        // not.
        const glm::vec4 clip = camera.projection * camera.view * glm::vec4(point, 1.0f);
        const glm::vec3 ndc = glm::vec3(clip) / clip.w;
        return {static_cast<int>((ndc.x * 0.5f + 0.5f) * width), static_cast<int>((ndc.y * 0.5f + 0.5f) * height)};
    }

    // A world with every component type registered, ready to load the game's scenes.
    std::unique_ptr<coordinator::instance> GameWorld()
    {
        // No system is registered here. A test that needs some adds them to the returned world
        // itself, before it changes the scene.
        auto world = std::make_unique<coordinator::instance>();
        world->component_manager.RegisterComponents();
        world->archetype_manager.ThreadFreeList();
        return world;
    }

    // The size applies first, in the model's own space, and the move after it, so the position is
    // not scaled. A model one unit high about its origin, placed at y = -0.5 with height 1, has
    // its top at y = 0.
    glm::mat4 Place(glm::vec3 position, glm::vec3 size)
    {
        return glm::scale(glm::translate(glm::mat4(1.0f), position), size);
    }

    // Adds nothing to the fixture; TEST_F takes the suite's name from the class, so these tests
    // are grouped under renderer_window.
    struct renderer_window : renderer_test::renderer_fixture
    {
    };

    // A program by its key in shader_programs, with the uniforms that must be found in it once
    // linked.
    struct program_uniforms
    {
        const char* program;
        std::vector<std::string> uniforms;
    };

    // The order of the entries matters: the loops after the table add the array uniforms by index,
    // to entry 2 (SSAO) and entry 4 (LightPass). An entry put in before those shifts the indices.
    // Light has no uniforms to look up, so for it only the program itself is checked.
    std::vector<program_uniforms> NamedUniforms()
    {
        std::vector<program_uniforms> table{
            {"Shadow", {"uLightSpaceMatrix", "uModel", "uHasBones", "uFinalBonesMatrices", "uHasSocketed", "uParentSocketTransform"}},
            {"GPass",
             {"uView", "uProjection", "uModel", "uShadowBias", "uHasBones", "uFinalBonesMatrices", "uMat.TexturedDiffuse", "uMat.Diffuse",
              "uMat.TexturedAmbient", "uMat.Ambient", "uMat.TexturedSpecular", "uMat.Specular", "uMat.TexturedNormal", "uMat.Normal"}},
            {"SSAO", {"uPositions", "uNormals", "uTexNoise", "uProjection", "uWidth", "uHeight"}},
            {"SSAOBlur", {"uSSAOInput"}},
            {"LightPass",
             {"uPositions", "uNormals", "uAmbients", "uDiffuses", "uShadowMap", "uSSAO", "uDirectionalLight.Direction",
              "uDirectionalLight.Ambient", "uDirectionalLight.Diffuse", "uDirectionalLight.Specular", "uDirectionalLight.Transform", "uNumLights"}},
            {"Skybox", {"uView", "uProjection", "uSkybox"}},
            {"Instanced", {"uView", "uProjection", "uTexturedDiffuse", "uDiffuse"}},
            {"Blur", {"uHorizontal", "uImage"}},
            {"Composite", {"uImage", "uBlur", "uExposure", "uGamma"}},
            {"Debug", {"uTransform", "uRed"}},
            {"UI", {"uView", "uProjection", "uTexturedDiffuse", "uDiffuse", "uModel"}},
            {"Text", {"uView", "uProjection", "uTextured", "uFontAtlas", "uImageSize", "uTransform", "uColor", "uAtlasPosition", "uAtlasSize"}},
            {"Final", {"uFinal"}},
            {"Light", {}},
        };
        // GL gives each array element its own location, so each is named in full: 64 samples bring
        // SSAO to 70 names, and 10 lights with 4 members each bring LightPass to 52, the last
        // being uLights[9].Specular.
        for (int i = 0; i < 64; ++i) table[2].uniforms.push_back("uSamples[" + std::to_string(i) + "]");
        for (int i = 0; i < 10; ++i)
            for (const char* member : {".Position", ".Ambient", ".Diffuse", ".Specular"})
                table[4].uniforms.push_back("uLights[" + std::to_string(i) + "]" + member);
        return table;
    }

    TEST_F(renderer_window, EveryProgramLinksAndHasEveryUniformItsPassSets)
    {
        // The count equals the number of entries in NamedUniforms, so a program added to the
        // renderer fails here until the table has it too.
        EXPECT_EQ(assets->shader_programs.size(), 14u);
        for (const program_uniforms& each : NamedUniforms())
        {
            const GLuint program = assets->shader_programs[each.program];
            ASSERT_NE(program, 0u) << each.program;
            GLint validated = 0;
            // Validation also fails for a program that did not link, so this one status covers
            // both. It judges the program against the GL state current at the call.
            glValidateProgram(program);
            glGetProgramiv(program, GL_VALIDATE_STATUS, &validated);
            EXPECT_EQ(validated, GL_TRUE) << each.program;
            // GL returns -1 for a uniform the shader declares but does not use, because the linker
            // drops it. A name passes only if the shader's result depends on it.
            for (const std::string& uniform : each.uniforms)
                EXPECT_GE(glGetUniformLocation(program, uniform.c_str()), 0) << each.program << " lacks " << uniform;
        }
    }

    // Asks GL itself for the format, size and filter of each attachment instead of trusting the
    // renderer's fields, then has GL confirm that the framebuffers are complete.
    TEST_F(renderer_window, TargetsHaveTheirFormatsAndSizes)
    {
        drawing->SetUpFramebuffers(320, 180);
        // What one target should look like. It refers to the renderer's target and does not copy
        // it, so the table must be built after SetUpFramebuffers and used before anything is
        // resized.
        struct target_case
        {
            const char* label;
            const render::render_target& target;
            std::size_t framebuffers;
            // One format per texture, in attachment order; its length is also the number of
            // textures expected.
            std::vector<GLint> formats;
            GLint filter;
            // Whether the target has a depth renderbuffer; a renderbuffer name of 0 means it has
            // none.
            bool depth;
        };
        // Each texture as wide as what it holds: half floats for positions, normals and lit
        // colours, 8 bits for surface colours, occlusion and what the window shows.
        const target_case cases[] = {
            {"gbuffer", drawing->gbuffer_target, 1, {GL_RGBA16F, GL_RGBA16F, GL_RGBA8, GL_RGBA8}, GL_LINEAR, true},
            {"ssao", drawing->ssao_target, 1, {GL_R8}, GL_LINEAR, false},
            {"ssao blur", drawing->ssao_blur_target, 1, {GL_R8}, GL_NEAREST, false},
            {"lighting", drawing->lighting_target, 1, {GL_RGBA16F, GL_RGBA16F}, GL_LINEAR, true},
            {"ping pong", drawing->ping_pong_target, 2, {GL_RGBA16F, GL_RGBA16F}, GL_LINEAR, false},
            {"ui", drawing->ui_target, 1, {GL_RGBA8}, GL_LINEAR, true},
            {"final", drawing->final_target, 1, {GL_RGBA8}, GL_LINEAR, true},
        };
        for (const target_case& each : cases)
        {
            SCOPED_TRACE(each.label);
            // Both sizes are asserted, not merely expected, because the loop below indexes
            // textures by the length of formats and would run past the end of a shorter list.
            ASSERT_EQ(each.target.fbos.size(), each.framebuffers);
            ASSERT_EQ(each.target.textures.size(), each.formats.size());
            for (std::size_t i = 0; i < each.formats.size(); ++i)
            {
                const GLuint texture = each.target.textures[i];
                EXPECT_EQ(assets_test::TextureLevelParameter(texture, 0, GL_TEXTURE_INTERNAL_FORMAT), each.formats[i]) << "texture " << i;
                EXPECT_EQ(assets_test::TextureLevelParameter(texture, 0, GL_TEXTURE_WIDTH), 320);
                EXPECT_EQ(assets_test::TextureLevelParameter(texture, 0, GL_TEXTURE_HEIGHT), 180);
                EXPECT_EQ(assets_test::TextureParameter(texture, GL_TEXTURE_MIN_FILTER), each.filter);
            }
            EXPECT_EQ(each.target.renderbuffer != 0, each.depth);
            for (GLuint framebuffer : each.target.fbos)
                EXPECT_EQ(glCheckNamedFramebufferStatus(framebuffer, GL_FRAMEBUFFER), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
            if (each.depth)
            {
                GLint format = 0;
                glGetNamedRenderbufferParameteriv(each.target.renderbuffer, GL_RENDERBUFFER_INTERNAL_FORMAT, &format);
                EXPECT_EQ(format, GL_DEPTH_COMPONENT32F);
            }
        }
        // The shadow map is checked apart from the table because its size does not follow the
        // frame: it is 2048 wide while the frame is 320. Clamping to the border makes a lookup
        // outside the map return the border colour, not the depth of the nearest edge texel.
        ASSERT_EQ(drawing->shadow_target.textures.size(), 1u);
        const GLuint shadow = drawing->shadow_target.textures[0];
        EXPECT_EQ(assets_test::TextureLevelParameter(shadow, 0, GL_TEXTURE_INTERNAL_FORMAT), GL_DEPTH_COMPONENT32F);
        EXPECT_EQ(assets_test::TextureLevelParameter(shadow, 0, GL_TEXTURE_WIDTH), 2048);
        EXPECT_EQ(assets_test::TextureParameter(shadow, GL_TEXTURE_WRAP_S), GL_CLAMP_TO_BORDER);
        EXPECT_EQ(glCheckNamedFramebufferStatus(drawing->shadow_target.fbos[0], GL_FRAMEBUFFER), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
        EXPECT_EQ(assets_test::TextureLevelParameter(drawing->ssao_noise, 0, GL_TEXTURE_INTERNAL_FORMAT), GL_RGBA32F);
    }

    // A resize swaps the textures under framebuffers that stay the same, so framebuffer names held
    // elsewhere remain good while texture names do not. The shadow map does not depend on the
    // frame's size and keeps its texture.
    TEST_F(renderer_window, ResizeKeepsFramebuffersAndTheShadowMapAndRemakesTheRest)
    {
        drawing->SetUpFramebuffers(320, 180);
        // The lists are copied by value, so the comparisons after the resize are against the old
        // names and not against the live fields.
        const auto framebuffers = drawing->final_target.fbos;
        const auto gbuffer = drawing->gbuffer_target.fbos;
        const GLuint shadow = drawing->shadow_target.textures[0];
        const GLuint old_final = drawing->final_target.textures[0];

        drawing->ResizeFramebuffers(160, 90);
        EXPECT_EQ(drawing->final_target.fbos, framebuffers);
        EXPECT_EQ(drawing->gbuffer_target.fbos, gbuffer);
        ASSERT_EQ(drawing->shadow_target.textures.size(), 1u);
        EXPECT_EQ(drawing->shadow_target.textures[0], shadow);
        // The old name no longer belongs to a texture, which shows that the resize deleted it and
        // did not leave it behind.
        EXPECT_FALSE(glIsTexture(old_final));
        // Still four, so the new textures replaced the old ones in the list and were not added
        // after them.
        ASSERT_EQ(drawing->gbuffer_target.textures.size(), 4u);
        EXPECT_EQ(assets_test::TextureLevelParameter(drawing->final_target.textures[0], 0, GL_TEXTURE_WIDTH), 160);
        EXPECT_EQ(assets_test::TextureLevelParameter(drawing->gbuffer_target.textures[3], 0, GL_TEXTURE_HEIGHT), 90);
        EXPECT_EQ(glCheckNamedFramebufferStatus(drawing->gbuffer_target.fbos[0], GL_FRAMEBUFFER), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
        EXPECT_EQ(glCheckNamedFramebufferStatus(drawing->lighting_target.fbos[0], GL_FRAMEBUFFER), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
    }

    // A frame smaller than the window (the editor's may be) leaves the rest of the window black,
    // not showing whatever was drawn there before.
    TEST_F(renderer_window, AFrameSmallerThanTheWindowLeavesTheRestBlack)
    {
        glm::ivec2 window{};
        glfwGetFramebufferSize(assets_test::SharedGlWindow(), &window.x, &window.y);
        // More than 8 pixels each way keeps the pixel read below outside the frame. In a window 9
        // wide, the frame covers columns 0 to 3 and the read is at column 7.
        ASSERT_GT(window.x, 8);
        ASSERT_GT(window.y, 8);
        // The back buffer is painted white first, so anything the frame fails to cover stands out.
        // The clear colour then goes back to GL's default, or the renderer's own clears could pick
        // up the white.
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glClearColor(1.0f, 1.0f, 1.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        glClearColor(0.0f, 0.0f, 0.0f, 0.0f);

        drawing->SetUpFramebuffers(static_cast<u32>(window.x / 2), static_cast<u32>(window.y / 2));
        render::frame_lists frame;
        frame.camera = LookAt({0, 6, 12}, {0, 1, 0});
        drawing->DrawFrame(frame, InterfaceCamera(), true);

        std::array<std::uint8_t, 4> corner{};
        glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
        // Nothing has been swapped yet, so the frame is still in the back buffer. The bytes are
        // added as ints, so their sum cannot wrap round to 0.
        glReadBuffer(GL_BACK);
        glReadPixels(window.x - 2, window.y - 2, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, corner.data());
        EXPECT_EQ(corner[0] + corner[1] + corner[2], 0) << "the window's corner outside the frame";
    }

    // After the window shrinks and the targets follow it, the frame fills the whole window: a
    // white square in the interface's top right corner lands in the window's top right corner,
    // not in the middle of a frame drawn at the old size.
    TEST_F(renderer_window, AResizedFrameFillsTheWindowAtItsNewSize)
    {
        GLFWwindow* window = assets_test::SharedGlWindow();
        // Taken in screen coordinates, the unit glfwSetWindowSize expects when the size is put
        // back; the framebuffer size polled below is in pixels.
        const glm::ivec2 before = [window] {
            glm::ivec2 size{};
            glfwGetWindowSize(window, &size.x, &size.y);
            return size;
        }();
        constexpr int width = 240, height = 135;
        glfwSetWindowSize(window, width, height);
        glm::ivec2 framebuffer{};
        // The window system carries out a resize in its own time, so the loop handles events until
        // the new size shows. With 200 waits of at most 0.01 s it gives up after about two
        // seconds, and the assertion below reports that.
        for (int i = 0; i < 200 && framebuffer != glm::ivec2(width, height); ++i)
        {
            glfwWaitEventsTimeout(0.01);
            glfwGetFramebufferSize(window, &framebuffer.x, &framebuffer.y);
        }
        ASSERT_EQ(framebuffer, glm::ivec2(width, height)) << "the window was not resized";

        // The targets start at twice the window's new size, so the first frame is the one drawn at
        // the old size.
        drawing->SetUpFramebuffers(480, 270);
        render::frame_lists frame;
        frame.camera = LookAt({0, 6, 12}, {0, 1, 0});
        // Centred on (900, 480) and 120 units wide, the square reaches from 840 to 960 across and
        // from 420 to 540 up. At 240 pixels for 1920 units that is 15 pixels, columns 225 to 239,
        // which holds the 236 to 238 sampled below.
        frame.quads[0.0f].push_back({Place({960 - 60, 540 - 60, 0}, {120, 120, 1}), ""});
        drawing->DrawFrame(frame, InterfaceCamera(), true);
        // The game swaps every frame; the swap is where the window's buffers take its new size.
        glfwSwapBuffers(window);
        drawing->ResizeFramebuffers(width, height);
        drawing->DrawFrame(frame, InterfaceCamera(), true);

        // Filled from the window's back buffer and not through ReadFinal, because the question is
        // what reaches the window, not what the final target holds.
        image shown{width, height, std::vector<std::uint8_t>(static_cast<std::size_t>(width) * height * 4)};
        glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
        glReadBuffer(GL_BACK);
        glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, shown.pixels.data());
        // The window is shared, so it gets its old size back. The pixels are already copied out,
        // so this cannot change what is checked.
        glfwSetWindowSize(window, before.x, before.y);

        EXPECT_GT(shown.Around({width - 3, height - 3}, 1).Brightness(), 0.95f) << "the top right corner shows the interface's";
        // The middle and the opposite corner must be darker, or a window that is white all over
        // would pass.
        EXPECT_LT(shown.Around({width / 2, height / 2}, 1).Brightness(), 0.95f) << "the square stays in its corner";
        EXPECT_LT(shown.Around({2, 2}, 1).Brightness(), 0.95f);
    }

    // The bloom blur draws only where bright pixels can reach: its result is the one a blur
    // over the whole frame gives, and black far from the bright pixels.
    TEST_F(renderer_window, TheBloomAroundBrightPixelsEqualsTheWholeFramesBlur)
    {
        // Draws a frame, then runs the same blur again with every tile marked and compares the
        // two. The second result is the reference: the tile marks may save work but must not
        // change a single texel.
        constexpr int width = 320, height = 180;
        drawing->SetUpFramebuffers(width, height);
        render::frame_lists frame;
        frame.camera = LookAt({0, 6, 12}, {0, 1, 0});
        frame.meshes["FloorTile"].push_back({Place({0, -0.5f, 0}, {30, 1, 30})});
        // A light bright enough to push the floor under it past one.
        frame.lights.push_back({{0, 1, 2}, {0.5f, 0.5f, 0.5f}, {6.0f, 6.0f, 6.0f}, {2.0f, 2.0f, 2.0f}});
        drawing->DrawFrame(frame, InterfaceCamera(), true);

        // Copies the blur's result from the first ping pong texture. Half floats convert to float
        // without loss, so the copies can be compared for exact equality.
        const auto bloom = [&] {
            std::vector<float> texels(static_cast<std::size_t>(width) * height * 4);
            glGetTextureImage(drawing->ping_pong_target.textures[0], 0, GL_RGBA, GL_FLOAT, static_cast<GLsizei>(texels.size() * sizeof(float)),
                              texels.data());
            return texels;
        };
        const std::vector<float> near_bright = bloom();
        // One mark per screen tile. The marks start one i32 into the buffer, so both the read here
        // and the write below skip sizeof(i32) bytes.
        std::vector<i32> marked(static_cast<std::size_t>(render::TileColumns(width)) * render::TileRows(height));
        glGetNamedBufferSubData(drawing->bright_tiles, sizeof(i32), static_cast<GLsizeiptr>(marked.size() * sizeof(i32)), marked.data());
        const auto bright_tiles = std::count_if(marked.begin(), marked.end(), [](i32 mark) { return mark != 0; });
        ASSERT_GT(bright_tiles, 0) << "the light makes some pixels bright";
        // Fewer than a quarter of the tiles may be marked: of 100, at most 24. If nearly all were,
        // the limited blur and the full one would do the same work and their agreement would prove
        // little.
        ASSERT_LT(bright_tiles * 4, static_cast<std::ptrdiff_t>(marked.size())) << "the bright pixels leave room to test around";

        const std::vector<i32> every_tile(marked.size(), 1);
        // Overwrites the marks the frame left and runs the blur pass by itself, on the bright
        // pixels still held from that frame. The earlier result must be copied out before this, as
        // the pass writes to the same textures.
        glNamedBufferSubData(drawing->bright_tiles, sizeof(i32), static_cast<GLsizeiptr>(every_tile.size() * sizeof(i32)), every_tile.data());
        // Run outside DrawFrame, the pass gets its state from the test: depth testing is off for
        // it and on again for the frames drawn next.
        glDisable(GL_DEPTH_TEST);
        drawing->BlurPass();
        glEnable(GL_DEPTH_TEST);
        const std::vector<float> everywhere = bloom();
        // A frame with the light moved aside, then the first frame again: the bloom the moved
        // light left in both images must be gone.
        render::frame_lists moved = frame;
        moved.lights.front().position = {-6, 1, 2};
        drawing->DrawFrame(moved, InterfaceCamera(), true);
        // Unless the moved light gave a different bloom, there would be nothing stale to clear
        // away and the comparison with near_bright_again would be empty.
        ASSERT_NE(bloom(), near_bright) << "the moved light blooms elsewhere";
        drawing->DrawFrame(frame, InterfaceCamera(), true);
        const std::vector<float> near_bright_again = bloom();

        int lit = 0;
        // Each step of four floats is one pixel, and i / 4 its index: 1284 is pixel 321, the
        // second pixel of the second row in a frame 320 wide. Alpha is not compared.
        for (std::size_t i = 0; i < everywhere.size(); i += 4)
        {
            for (std::size_t channel = i; channel < i + 3; ++channel)
            {
                // Exact equality, with no tolerance. A texel just outside the marked tiles that
                // should hold even a faint glow shows up here.
                ASSERT_EQ(near_bright[channel], everywhere[channel]) << "pixel " << i / 4;
                ASSERT_EQ(near_bright_again[channel], everywhere[channel]) << "pixel " << i / 4;
            }
            if (everywhere[i] + everywhere[i + 1] + everywhere[i + 2] > 0.0f) ++lit;
        }
        EXPECT_GT(lit, 0);
        EXPECT_LT(lit, width * height) << "the bloom stays near the bright pixels";
    }

    TEST_F(renderer_window, MissingUniformNamesTheUniform)
    {
        drawing->SetUpFramebuffers(64, 64);
        // Removing the program makes its uniform lookups fail. The pass is called directly with
        // nothing to draw, so the error must come from the camera uniforms, which it sets even for
        // an empty list.
        assets->shader_programs.erase("UI");
        try
        {
            drawing->UIPass({}, InterfaceCamera());
            FAIL() << "a pass without its program must not draw";
        }
        catch (const missing_uniform& error)
        {
            // uView is the first uniform looked up, so this text depends on the order in which
            // UIPass sets them.
            EXPECT_STREQ(error.what(), "Uniform not found: uView");
        }
        // The exception left the pass partway through, so the program binding is cleared by hand
        // for whatever runs next.
        glUseProgram(0);
    }

    // The light's direction is a direction: moving the camera does not turn it.
    TEST_F(renderer_window, DirectionalLightIgnoresTheCameraTranslation)
    {
        drawing->SetUpFramebuffers(64, 64);
        // Far from the origin and looking along +x, this view has the translation (-30, -5, 40). A
        // direction transformed as if it were a point would be off by that much, far beyond the
        // tolerance of 1e-5.
        const render::camera_matrices moved = LookAt({40, 5, 30}, {45, 5, 30});
        // The pass is called on its own, so the test binds the target it draws into. The values
        // are read back from the program afterwards; no pixel is looked at.
        glBindFramebuffer(GL_FRAMEBUFFER, drawing->lighting_target.fbos[0]);
        drawing->LightingPass({}, moved);
        const GLuint program = assets->shader_programs["LightPass"];
        std::array<float, 3> direction{};
        glGetUniformfv(program, glGetUniformLocation(program, "uDirectionalLight.Direction"), direction.data());
        // Cutting the view to 3 x 3 keeps its rotation and drops its translation.
        const glm::vec3 expected = glm::mat3(moved.view) * drawing->light_direction;
        EXPECT_NEAR(direction[0], expected.x, 1e-5f);
        EXPECT_NEAR(direction[1], expected.y, 1e-5f);
        EXPECT_NEAR(direction[2], expected.z, 1e-5f);
    }

    // A red block on a floor under the directional light, a short skinned mesh beside it and a
    // line of text: the block is lit where it stands, the floor behind it on the light's far
    // side is in shadow, the sky shows above the floor and the text where it was put.
    TEST_F(renderer_window, KnownSceneShowsTheLitBlockItsShadowTheSkyAndTheText)
    {
        constexpr int width = 480, height = 270;
        drawing->SetUpFramebuffers(width, height);
        ASSERT_FALSE(assets->models["SquareBlock_Red"].meshes.empty()) << "the game's models are made by the build";

        render::frame_lists frame;
        frame.camera = LookAt({0, 6, 12}, {0, 1, 0});
        frame.meshes["FloorTile"].push_back({Place({0, -0.5f, 0}, {30, 1, 30})});
        // Two units wide and centred at y = 1, the block stands on the floor at y = 0 with its
        // front face at z = 1, where its colour is sampled below.
        frame.meshes["SquareBlock_Red"].push_back({Place({0, 1, 0}, {2, 2, 2})});
        // An animator with fewer matrices than a full skeleton must not be read past its end.
        animator short_pose;
        short_pose.Bones.resize(3, glm::mat4(1.0f));
        // The frame holds only a pointer to the pose, so short_pose must outlive DrawFrame.
        frame.meshes["JumpToy"].push_back({Place({3.5f, 0, 2}, {1, 1, 1}), nullptr, &short_pose});
        frame.lights.push_back({{0, 6, 4}, {0.05f, 0.05f, 0.05f}, {0.3f, 0.3f, 0.3f}, {0.2f, 0.2f, 0.2f}});
        // Before :: only namespaces and types are looked up, so assets::font names the namespace's
        // type although the fixture has a member called assets.
        assets::font& font = assets->fonts["FredokaOne"];
        ASSERT_NE(font.atlas_texture, 0u);
        // Top left of the interface, atlas pixels to interface pixels.
        frame.texts["FredokaOne"].push_back({Place({-900, 500, 0}, {1920, 1080, 1}), {1, 1, 0}, "HELLO"});

        drawing->DrawFrame(frame, InterfaceCamera(), true);
        const image shot = ReadFinal(*drawing);
        shot.Save("renderer_known_scene.png");

        const rgb block = shot.Around(Project(frame.camera, {0, 1.2f, 1.0f}, width, height));
        // Red is compared with the other channels as well as with a floor, so a white or washed
        // out block fails too.
        EXPECT_GT(block.r, 0.35f);
        EXPECT_GT(block.r, 1.5f * block.g);
        EXPECT_GT(block.r, 1.5f * block.b);

        // The light comes from +x +y +z: the block's shadow falls to its left and behind it. The
        // point light stands on the middle line, so both floor spots get as much of it.
        const rgb shadowed = shot.Around(Project(frame.camera, {-1.6f, 0, -0.6f}, width, height));
        // The block covers x from -1 to 1, so this spot is 1.6 units clear of it on the side the
        // light comes from, and the shadowed one 0.6 units clear on the other.
        const rgb lit = shot.Around(Project(frame.camera, {2.6f, 0, -0.6f}, width, height));
        EXPECT_GT(lit.Brightness(), 0.15f);
        // The test is relative because ambient light keeps shadows from being black: with the lit
        // spot at 0.5, the shadowed one must be under 0.4.
        EXPECT_LT(shadowed.Brightness(), 0.8f * lit.Brightness());

        const rgb sky = shot.Around({width / 2, height - 3});
        EXPECT_GT(sky.Brightness(), 0.03f) << "the sky box fills what the floor leaves";
        EXPECT_GT(sky.b, sky.r) << "a night sky is blue";

        // The first letter's glyph sits just right of and below the text's origin.
        const glm::ivec2 origin{static_cast<int>((60.0f / 1920.0f) * width), static_cast<int>((1040.0f / 1080.0f) * height)};
        // The text's origin (-900, 500) is 60 units from the left edge and 1040 from the bottom,
        // which is about pixel (15, 260) here. The loop counts yellow pixels in the 40 columns to
        // its right and the 15 rows down from it; the limit on blue keeps out white ones.
        int yellow = 0;
        for (int y = origin.y - 14; y <= origin.y; ++y)
            for (int x = origin.x; x < origin.x + 40; ++x)
            {
                const rgb c = shot.At(x, y);
                if (c.r > 0.7f && c.g > 0.7f && c.b < 0.4f) ++yellow;
            }
        EXPECT_GT(yellow, 10) << "the text is drawn over the frame";
    }

    // Particles turned toward the camera by the particle system often show it their backs:
    // both sides are drawn, as bright as each other.
    TEST_F(renderer_window, AParticleIsDrawnWhicheverSideFacesTheCamera)
    {
        constexpr int width = 320, height = 180;
        drawing->SetUpFramebuffers(width, height);
        render::frame_lists frame;
        frame.camera = LookAt({0, 1, 8}, {0, 1, 0});
        const glm::vec3 front_at{-1.5f, 1, 0}, back_at{1.5f, 1, 0};
        glm::mat4 turned = glm::translate(glm::mat4(1.0f), back_at);
        // Half a turn about x and then half a turn about z add up to half a turn about y: the quad
        // stays upright but its normal points from +z to -z, away from the camera.
        turned = glm::rotate(turned, glm::radians(180.0f), glm::vec3(1, 0, 0));
        turned = glm::rotate(turned, glm::radians(180.0f), glm::vec3(0, 0, 1));
        frame.particles[""] = {{Place(front_at, {1, 1, 1}), 1.0f}, {turned, 1.0f}};

        drawing->DrawFrame(frame, InterfaceCamera(), true);
        const image shot = ReadFinal(*drawing);
        const rgb sky = shot.Around({width / 2, height - 3});
        const rgb front = shot.Around(Project(frame.camera, front_at, width, height));
        const rgb back = shot.Around(Project(frame.camera, back_at, width, height));
        // Comparing with the sky first shows that the front particle was drawn at all; otherwise
        // two missing particles would be equally bright and pass.
        EXPECT_GT(front.Brightness(), sky.Brightness() + 0.3f);
        EXPECT_NEAR(back.Brightness(), front.Brightness(), 0.05f) << "the particle that shows its back is not drawn";
    }

    // The first level as the game ships it, seen from above its front wall: the picture anyone
    // can open at build/level_one_frame.png.
    // The model table names more models than the game builds: the absent ones are registered
    // empty and counted in one line, and a file that is there but broken is still named.
    TEST_F(renderer_window, ModelsWithoutAFileAreCountedOnceAndTheBuiltOnesLoad)
    {
        // The process id keeps runs that happen at the same time in separate folders. Clearing the
        // folder first removes what an interrupted run with the same id may have left.
        const std::filesystem::path root = std::filesystem::temp_directory_path() / ("renderer_models_" + std::to_string(::getpid()));
        std::filesystem::remove_all(root);
        std::filesystem::create_directories(root / "models" / "nui");
        // The real shaders, textures and fonts are linked in, so only the models differ from a
        // normal start. The links need absolute targets, because a relative one is resolved from
        // the folder that holds the link.
        for (const char* folder : {"shaders", "textures", "fonts"})
            std::filesystem::create_directory_symlink(std::filesystem::absolute(std::string(renderer::resources) + folder), root / folder);
        std::filesystem::copy_file(std::string(renderer::resources) + "models/nui/JumpToy.nui", root / "models" / "nui" / "JumpToy.nui");
        std::ofstream(root / "models" / "nui" / "Table.nui") << "not a model";
        // There, but no file can be opened through it.
        std::filesystem::create_symlink(root / "models" / "nui" / "Billboard.nui", root / "models" / "nui" / "Billboard.nui");

        // The capture must exist before the renderer is made, since loading the models, and so the
        // logging, happens in its constructor.
        serial_test::log_capture log;
        // Separate from the fixture's manager, so the models looked up below can only have come
        // from the temporary folder. Declared outside the block, it outlives the renderer that
        // refers to it.
        asset_manager own_assets;
        {
            renderer own(own_assets, root.string() + "/");
            own.Release();
        }
        // The checks below use only the captured text and the loaded models, so the folder can go
        // first and is not left behind when one fails.
        std::filesystem::remove_all(root);

        const std::string text = log.Text();
        // Using at() makes a model that was never registered throw, where a subscript could
        // quietly create an empty one.
        EXPECT_FALSE(own_assets.models.at("JumpToy").meshes.empty());
        EXPECT_TRUE(own_assets.models.at("Table").meshes.empty());
        EXPECT_NE(text.find("Table.nui"), std::string::npos) << "the broken file is named:\n" << text;
        EXPECT_TRUE(own_assets.models.contains("Ruler"));
        EXPECT_EQ(text.find("Ruler"), std::string::npos) << "an absent file is only counted:\n" << text;
        EXPECT_TRUE(own_assets.models.at("Billboard").meshes.empty());
        // The link points at itself, so opening it fails with ELOOP; the words in brackets are the
        // C library's message for that error.
        EXPECT_NE(text.find("Billboard.nui\" cannot be opened (Too many levels of symbolic links)"), std::string::npos)
            << "a file that cannot be opened is named with its reason:\n" << text;
        // Three names have something in the folder: JumpToy, Table and Billboard. All others are
        // absent, so a table of 40 models would have to log "37 of the 40 models".
        EXPECT_NE(text.find(std::to_string(render::GameModels().size() - 3) + " of the " + std::to_string(render::GameModels().size()) + " models"),
                  std::string::npos)
            << text;
    }

    TEST_F(renderer_window, FirstLevelDrawsLitTexturedAndTitled)
    {
        constexpr int width = 1280, height = 720;
        drawing->SetUpFramebuffers(width, height);
        auto world = GameWorld();
        world->scene_manager.ChangeScene("LevelOne");
        // Stops here if the level did not load, before the later checks fail for reasons that are
        // harder to read.
        ASSERT_EQ(world->scene_manager.CurrentName(), "LevelOne");

        render_system gathering(*world);
        // The gathering system is made directly and not registered with the world, so the test
        // gives it its queries itself. Gather needs them to find what to draw.
        gathering.queries = render::BuildGatherQueries(world->component_manager);
        world->paused = true;
        // The camera's fields are set by hand, so the view matrix has to be computed again from
        // eye and target. The checks below project through frame.camera, which Gather fills in.
        free_camera& view = gathering.editor_camera;
        view.eye = {2, 11, 21};
        view.target = {0, 1, -4};
        view.view = glm::lookAtRH(view.eye, view.target, glm::vec3(0, 1, 0));
        render::frame_lists frame;
        gathering.Gather(frame);
        EXPECT_GE(frame.lights.size(), 4u);
        EXPECT_EQ(frame.texts.count("FredokaOne"), 1u);
        EXPECT_EQ(frame.meshes.count("JumpToy"), 1u);

        drawing->DrawFrame(frame, {gathering.ui_camera.view, gathering.ui_camera.projection}, gathering.gamma);
        const image shot = ReadFinal(*drawing);
        shot.Save("level_one_frame.png");

        // The ground in front of the camera is lit and textured, not black.
        const rgb ground = shot.Around(Project(frame.camera, {-2, 0, 8}, width, height), 6);
        // The mean is over 13 x 13 pixels, so a dark detail of the ground's texture does not
        // decide the result.
        EXPECT_GT(ground.Brightness(), 0.15f);
        // The blue unit stands where the level puts it.
        const rgb jumper = shot.Around(Project(frame.camera, {-4, 1.6f, 4}, width, height), 2);
        EXPECT_GT(jumper.b, jumper.r);
        // The title's first letters, warm white, in the top left corner.
        int title = 0;
        // A region of 200 by 50 pixels near the top left corner. Only pixels with a mean above
        // 0.75 count, which the warm white letters reach.
        for (int y = height - 70; y < height - 20; ++y)
            for (int x = 40; x < 240; ++x)
                if (shot.At(x, y).Brightness() > 0.75f) ++title;
        EXPECT_GT(title, 50);
    }

    // The first level's dialogue box with its first line typed out, as the game draws it: the
    // words show in the box's cream inside. Picture: build/level_one_dialogue.png.
    TEST_F(renderer_window, TheFirstLevelsDialogueShowsItsLineInTheBox)
    {
        constexpr int width = 960, height = 540;
        drawing->SetUpFramebuffers(width, height);
        auto world = GameWorld();
        // Both systems are registered before the scene is loaded, and the test calls their updates
        // itself.
        auto* parents = world->system_manager.RegisterSystem<parentchild_system>(*world, world->component_manager);
        auto* dialogues = world->system_manager.RegisterSystem<dialogue_system>(*world, world->component_manager);
        world->scene_manager.ChangeScene("LevelOne");
        ASSERT_EQ(world->scene_manager.CurrentName(), "LevelOne");

        dialogue_text* box = nullptr;
        // Looks through the first pool of every archetype for the dialogue box; were there
        // several, the last one found would be used.
        for (const auto& archetype : world->archetype_manager.Archetypes())
            for (u32 row = 0; row < archetype->Pool(0).RowCount(); ++row)
                if (auto* found = archetype->Pool(0).FindComponent<dialogue_text>(row)) box = found;
        ASSERT_NE(box, nullptr);
        // Puts the box at the start of a named dialogue, already growing, so nothing in the level
        // has to trigger it.
        box->DialogueName = "Level1-A";
        box->CurrentIndex = 0;
        box->State = dialogue_system::growing;
        world->frame_clock.dt = 1.0f / 30.0f;
        // Steps the game at 1/30 s until the box is showing and on hold. The limit of 2000 steps,
        // about 67 s of game time, keeps a dialogue that never finishes from hanging the test.
        for (int frame = 0; frame < 2000 && !(box->State == dialogue_system::showing && box->OnHold); ++frame)
        {
            parents->OnUpdate();
            dialogues->OnUpdate();
        }
        ASSERT_TRUE(box->OnHold);
        // The loop ends on a dialogue update, so the parent and child system runs once more to act
        // on the box's final state before the frame is gathered.
        parents->OnUpdate();

        render_system gathering(*world);
        gathering.queries = render::BuildGatherQueries(world->component_manager);
        render::frame_lists frame;
        gathering.Gather(frame);
        drawing->DrawFrame(frame, {gathering.ui_camera.view, gathering.ui_camera.projection}, gathering.gamma);
        const image shot = ReadFinal(*drawing);
        shot.Save("level_one_dialogue.png");

        // The box is 1000 x 250 interface pixels about (0, -390); the words are dark on its
        // inside (its picture is not loaded here, so the inside is white).
        const glm::ivec2 centre = Project({gathering.ui_camera.view, gathering.ui_camera.projection}, {0, -390, 2.5f}, width, height);
        // The scanned region is a quarter of the frame's width and a tenth of its height, 240 x 54
        // pixels about the box's centre. If the interface is 1920 units wide, the box covers 500 x
        // 125 pixels, so its border stays out of the count.
        int dark = 0;
        for (int y = centre.y - height / 20; y < centre.y + height / 20; ++y)
            for (int x = centre.x - width / 8; x < centre.x + width / 8; ++x)
                if (shot.At(x, y).Brightness() < 0.4f) ++dark;
        EXPECT_GT(dark, 100) << "the typed line shows in the box";
    }

    // The blue unit's walk, drawn at two times: the frames differ where its limbs swing (and
    // where their shadows fall), and nowhere else.
    TEST_F(renderer_window, ASkinnedCharacterChangesOnlyWhereItsBonesMove)
    {
        constexpr int width = 480, height = 270;
        drawing->SetUpFramebuffers(width, height);
        const assets::model& toy = assets->models["JumpToy"];
        ASSERT_FALSE(toy.meshes.empty()) << "the game's models are made by the build";
        const auto walk = toy.animations.find("Armature|Walk");
        // Both checks come before walk is used: an end iterator must not be dereferenced, and a
        // walk with no duration would put both poses at time 0.
        ASSERT_NE(walk, toy.animations.end());
        ASSERT_GT(walk->second.duration, 0.0f);

        // An empty world with no scene, there only because the animator system needs one. The
        // system is pointed at the fixture's models.
        auto world = std::make_unique<coordinator::instance>();
        world->component_manager.RegisterComponents();
        auto* animating = world->system_manager.RegisterSystem<animator_system>(*world, world->component_manager);
        animating->models = &assets->models;

        const render::camera_matrices camera = LookAt({0, 0.9f, 1.8f}, {0, 0.3f, 0});
        animator pose;
        pose.CurrentAnimation = walk->first;
        // Draws one pose and returns a copy of its pixels. Both calls reuse the same pose, and the
        // frame keeps a pointer to it, so each frame is drawn and read before the next call
        // overwrites the bones. Time is the only thing that differs between the two.
        const auto frame_at = [&](f32 time) {
            pose.CurrentTime = time;
            // Starts at the animation's root with an identity parent and evaluates the bones for
            // exactly the time given, so no update loop or clock affects the pose.
            animating->EvaluateBones(walk->second.root, glm::mat4(1.0f), walk->second, pose, {});
            render::frame_lists frame;
            frame.camera = camera;
            frame.meshes["FloorTile"].push_back({Place({0, -0.5f, 0}, {30, 1, 30})});
            frame.meshes["JumpToy"].push_back({Place({0, 0, 0}, {1, 1, 1}), nullptr, &pose});
            frame.lights.push_back({{0, 6, 4}, {0.05f, 0.05f, 0.05f}, {0.3f, 0.3f, 0.3f}, {0.2f, 0.2f, 0.2f}});
            drawing->DrawFrame(frame, InterfaceCamera(), true);
            return ReadFinal(*drawing);
        };

        const image first = frame_at(0.0f);
        const image second = frame_at(walk->second.duration * 0.25f);
        first.Save("skinned_walk_first.png");
        second.Save("skinned_walk_second.png");

        // Everything that changed lies in the screen box of the space around the unit where its
        // limbs and their shadows can reach.
        glm::ivec2 low{width, height}, high{-1, -1};
        // The eight corners of a box from -1 to 1 across and in depth, and 0 to 1 high.
        // Perspective can put any of them outermost on screen, so all are projected; low starts at
        // the frame's size and high at -1 so that the corners widen the box from nothing.
        for (const glm::vec3 corner : {glm::vec3(-1, 0, -1), glm::vec3(1, 0, -1), glm::vec3(-1, 0, 1), glm::vec3(1, 0, 1),
                                       glm::vec3(-1, 1, -1), glm::vec3(1, 1, -1), glm::vec3(-1, 1, 1), glm::vec3(1, 1, 1)})
        {
            const glm::ivec2 at = Project(camera, corner, width, height);
            low = glm::min(low, at);
            high = glm::max(high, at);
        }
        int changed = 0, changed_outside = 0;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
            {
                const rgb a = first.At(x, y), b = second.At(x, y);
                // The three differences are added up, and under 0.02 counts as unchanged. That
                // allows five steps of 1/255 in total, so rounding noise is not taken for
                // movement.
                if (std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b) < 0.02f) continue;
                ++changed;
                if (x < low.x || x > high.x || y < low.y || y > high.y) ++changed_outside;
            }
        EXPECT_GT(changed, 100) << "the limbs moved between the two poses";
        EXPECT_EQ(changed_outside, 0) << "nothing away from the unit changed";
        EXPECT_LT(changed, (high.x - low.x) * (high.y - low.y)) << "the whole box did not change";
    }

    // The later levels as the game ships them, each seen from above its start: the pictures
    // anyone can open at build/level_two_frame.png and build/level_three_frame.png. The two
    // units stand in front of the camera in their colours, the props the tools make are drawn.
    TEST_F(renderer_window, LaterLevelsDrawTheirUnitsAndProps)
    {
        constexpr int width = 1280, height = 720;
        // Each prop must be a key both in the gathered meshes and in the asset manager's models.
        const struct
        {
            const char* scene;
            const char* picture;
            glm::vec3 eye;
            glm::vec3 target;
            std::vector<const char*> props;
        } levels[] = {
            {"LevelTwo", "level_two_frame.png", {0, 12, 22}, {0, -1, 4}, {"MovingPlatformMRT", "CraneElevator", "TallGate", "FreezeCard", "TrainTrack"}},
            {"LevelThree", "level_three_frame.png", {0, 12, 22}, {0, 1, 4}, {"InteractableBlock2x2", "InteractableBlock3x3", "GrowCard", "ShrinkCard"}},
        };
        drawing->SetUpFramebuffers(width, height);
        for (const auto& level : levels)
        {
            SCOPED_TRACE(level.scene);
            // Each level gets a new world, so nothing from the previous one is left in it; the
            // renderer and its targets are shared by both.
            auto world = GameWorld();
            world->scene_manager.ChangeScene(level.scene);
            ASSERT_EQ(world->scene_manager.CurrentName(), level.scene);

            render_system gathering(*world);
            gathering.queries = render::BuildGatherQueries(world->component_manager);
            world->paused = true;
            free_camera& view = gathering.editor_camera;
            view.eye = level.eye;
            view.target = level.target;
            view.view = glm::lookAtRH(view.eye, view.target, glm::vec3(0, 1, 0));
            render::frame_lists frame;
            gathering.Gather(frame);
            for (const char* prop : level.props)
            {
                // This counts the key and not the instances, so a prop that appears several times
                // in the level still gives 1. The next check is needed because a model registered
                // without meshes would draw nothing.
                EXPECT_EQ(frame.meshes.count(prop), 1u) << prop;
                EXPECT_FALSE(assets->models[prop].meshes.empty()) << prop << ": the game's models are made by the build";
            }

            drawing->DrawFrame(frame, {gathering.ui_camera.view, gathering.ui_camera.projection}, gathering.gamma);
            const image shot = ReadFinal(*drawing);
            shot.Save(level.picture);

            // Both levels are sampled at the same two places, the blue unit at x = -4 and the red
            // one at x = 4, each at z = 14.
            const rgb jumper = shot.Around(Project(frame.camera, {-4, 1.6f, 14}, width, height), 2);
            EXPECT_GT(jumper.b, jumper.r) << "the blue unit";
            const rgb pusher = shot.Around(Project(frame.camera, {4, 1.6f, 14}, width, height), 2);
            EXPECT_GT(pusher.r, pusher.b) << "the red unit";
            // Without a floor on brightness, a nearly black pixel with a trace more red than blue
            // would pass.
            EXPECT_GT(pusher.Brightness(), 0.1f);
        }
    }
}
