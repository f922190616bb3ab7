/*
 * Exercises the DDS loaders against a live OpenGL context: each test writes files into a temporary
 * folder, hands their paths to LoadDDSTexture, LoadFontAtlas or LoadCubeMap, and then asks GL what
 * came out. A refusal shows as texture name 0, mostly together with a log line that the test
 * searches for. Compressed formats are compared through LoadedFormat, because the loader may
 * expand blocks to 8-bit texels. The tests delete the textures they get, since the context is
 * shared by the whole program, and the base fixture fails a test that leaves a GL error behind.
 */
#include "assets/dds_reader.h"
#include "assets/dds_texture.h"

#include "assets/dds_builder.h"
#include "assets/gl_test_context.h"
#include "assets/graphics_context.h"
#include "platform/quit_request.h"
#include "serialization/log_capture.h"
#include "serialization/temp_folder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace
{
    using namespace corvane;
    using namespace assets_test;
    using bytes = std::vector<std::uint8_t>;

    // GoogleTest builds a new fixture object for each test, so each test has a temp_folder object
    // of its own and may reuse file names such as "wall.dds".
    struct dds_files : gl_test
    {
        serial_test::temp_folder folder;

        // The bytes pass through a std::string built from iterators, which keeps the zero bytes a
        // binary header contains; building it from a C string would stop at the first one. Loops
        // write one name again and again and rely on the new content replacing the old.
        std::string Write(const std::string& name, const bytes& file)
        {
            const std::string path = folder.File(name);
            serial_test::WriteText(path, std::string(file.begin(), file.end()));
            return path;
        }
    };

    // Expects RGBA bytes, four to a texel, so the size must be a multiple of four. A fatal failure
    // in here ends only this helper; the calling test carries on.
    void ExpectEveryTexel(const std::vector<std::uint8_t>& texels, std::array<std::uint8_t, 4> rgba, const std::string& what)
    {
        // The loop below would pass on an empty vector without comparing anything.
        ASSERT_FALSE(texels.empty()) << what;
        for (std::size_t i = 0; i < texels.size(); i += 4)
        {
            const std::array<std::uint8_t, 4> texel{texels[i], texels[i + 1], texels[i + 2], texels[i + 3]};
            if (texel != rgba)
            {
                // Dividing the byte offset by 4 gives the texel's index: offset 20 is texel 5. The
                // casts to int make the channels print as numbers, as a std::uint8_t streams as a
                // character. Only the first mismatch is reported, to keep a wrong texture from
                // flooding the output.
                ADD_FAILURE() << what << ": texel " << i / 4 << " is " << int(texel[0]) << ", " << int(texel[1]) << ", " << int(texel[2])
                              << ", " << int(texel[3]);
                return;
            }
        }
    }

    TEST_F(dds_files, BlockTexturesGetTheirFormatAndEveryLevel)
    {
        struct upload_case
        {
            block_format format;
            bool srgb;
            GLint internal_format;
        };
        const upload_case cases[] = {
            {block_format::bc1, false, GL_COMPRESSED_RGBA_S3TC_DXT1_EXT},
            {block_format::bc1, true, GL_COMPRESSED_SRGB_ALPHA_S3TC_DXT1_EXT},
            {block_format::bc3, false, GL_COMPRESSED_RGBA_S3TC_DXT5_EXT},
            {block_format::bc3, true, GL_COMPRESSED_SRGB_ALPHA_S3TC_DXT5_EXT},
        };
        // The largest the implementation allows, except on a software rasteriser.
        GLfloat largest_anisotropy = 1.0f;
        // On a software rasteriser the query is skipped and the expected value stays 1, which
        // means no anisotropic filtering.
        if (!assets::SoftwareRasteriser()) glGetFloatv(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT, &largest_anisotropy);
        for (const upload_case& c : cases)
        {
            SCOPED_TRACE(c.internal_format);
            // 16 x 8 with 5 levels is the whole chain: 16 x 8, 8 x 4, 4 x 2, 2 x 1, 1 x 1. That is
            // where the 5 immutable levels, the maximum level of 4 and the width of 1 at level 4
            // come from.
            const std::string path = Write("wall.dds", BlockFile(c.format, 16, 8, 5, {255, 0, 0}));
            const GLuint texture = LoadDDSTexture(path, {.sRGB = c.srgb});
            ASSERT_NE(texture, 0u);
            EXPECT_EQ(TextureLevelParameter(texture, 0, GL_TEXTURE_INTERNAL_FORMAT), LoadedFormat(c.internal_format));
            EXPECT_EQ(TextureParameter(texture, GL_TEXTURE_IMMUTABLE_LEVELS), 5);
            EXPECT_EQ(TextureParameter(texture, GL_TEXTURE_MAX_LEVEL), 4);
            EXPECT_EQ(TextureParameter(texture, GL_TEXTURE_MIN_FILTER), GL_LINEAR_MIPMAP_NEAREST);
            EXPECT_EQ(TextureParameter(texture, GL_TEXTURE_MAG_FILTER), GL_LINEAR);
            EXPECT_EQ(TextureParameter(texture, GL_TEXTURE_WRAP_S), GL_CLAMP_TO_EDGE);
            EXPECT_EQ(TextureParameter(texture, GL_TEXTURE_WRAP_T), GL_CLAMP_TO_EDGE);
            GLfloat anisotropy = 0.0f;
            glGetTextureParameterfv(texture, GL_TEXTURE_MAX_ANISOTROPY_EXT, &anisotropy);
            EXPECT_EQ(anisotropy, largest_anisotropy);
            EXPECT_EQ(TextureLevelParameter(texture, 4, GL_TEXTURE_WIDTH), 1);
            // Levels 2 and 4 measure 4 x 2 and 1 x 1, less than the 4 x 4 texels of a block, yet
            // each occupies a whole block in the file. A loader that worked out their sizes from
            // texels alone would go wrong here.
            if (!c.srgb)
                for (GLint level : {0, 2, 4}) ExpectEveryTexel(ReadTexels(texture, level), {255, 0, 0, 255}, "level " + std::to_string(level));
            glDeleteTextures(1, &texture);
        }
    }

    TEST_F(dds_files, OnlyTwoDimensionalBc1AndBc3FilesMakeTextures)
    {
        dds_description cube;
        cube.caps2 = caps2_all_faces;
        bytes cube_file = DdsHeader(cube);
        cube_file.resize(cube_file.size() + 48);
        // The sRGB entries are refused although the call below asks for sRGB: the caller's flag
        // chooses the colour space, and an extension header that names an sRGB format is not
        // accepted.
        const std::pair<const char*, bytes> refused[] = {
            {"BC1 sRGB in the extension header", BlockFile(block_format::bc1, 4, 4, 1, {1, 2, 3}, dxgi::bc1_unorm_srgb)},
            {"BC3 sRGB in the extension header", BlockFile(block_format::bc3, 4, 4, 1, {1, 2, 3}, dxgi::bc3_unorm_srgb)},
            {"an uncompressed atlas image", BgraFile(4, 4, 1)},
            {"a truncated file", bytes(40, 0)},
        };
        for (const auto& [what, file] : refused)
        {
            // A new capture for each case, so that the message of an earlier refusal cannot
            // satisfy this one; they share the file name.
            serial_test::log_capture log;
            EXPECT_EQ(LoadDDSTexture(Write("refused.dds", file), {.sRGB = true}), 0u) << what;
            EXPECT_NE(log.Text().find("refused.dds"), std::string::npos) << what;
        }
        // Nothing has been written under this name, so this is the case of a file that cannot be
        // opened.
        EXPECT_EQ(LoadDDSTexture(folder.File("missing.dds"), {}), 0u);
        // The extension header's plain BC1 and BC3 are as good as the legacy codes.
        for (const u32 format : {dxgi::bc1_unorm, dxgi::bc3_unorm})
        {
            const GLuint texture = LoadDDSTexture(Write("dx10.dds", BlockFile(format == dxgi::bc1_unorm ? block_format::bc1 : block_format::bc3, 8, 8, 1, {}, format)), {});
            EXPECT_NE(texture, 0u) << format;
            glDeleteTextures(1, &texture);
        }
    }

    // Bytes this process has read from files so far.
    std::uint64_t BytesRead()
    {
        // Linux keeps these counters as lines of a key and a number, and the key read here
        // includes its colon. The rchar counter adds up what read calls return, whether it came
        // from the disk or the page cache, so a cached file counts as well.
        std::ifstream io("/proc/self/io");
        std::string key;
        std::uint64_t value = 0;
        while (io >> key >> value)
            if (key == "rchar:") return value;
        // Reached when the file cannot be opened or has no such key. The test below asserts a
        // nonzero count first, as otherwise every difference would be 0 and the limit would hold
        // for nothing.
        return 0;
    }

    // A texture array or cube map makes a texture of its first image, and only that image is
    // read: 23 layers of 2048 x 2048 took 64 MiB to read and hold for the 2.7 MiB used.
    TEST_F(dds_files, TextureArraysAndCubeMapsReadOnlyTheImageTheTextureUses)
    {
        std::uint64_t element = 0;
        // Bytes of one BC1 image with all 12 levels. The 2048 level has 512 x 512 blocks of 8
        // bytes, 2097152 in all, and the levels of 4, 2 and 1 take one block each; the sum is
        // 2796216. The loop ends when 1 / 2 gives 0.
        for (std::uint32_t edge = 2048; edge >= 1; edge /= 2) element += BlockLevelBytes(edge, edge, 8);
        // Writes only the header and lets resize_file extend the file to its full length. The
        // added part reads as zeros, so the sizes agree with the header without the image data
        // being built in memory.
        const auto sparse = [&](const std::string& name, dds_description d, std::uint64_t elements) {
            d.width = d.height = 2048;
            d.mip_count = 12;
            const std::string path = Write(name, DdsHeader(d));
            std::filesystem::resize_file(path, std::filesystem::file_size(path) + elements * element);
            return path;
        };
        dds_description array;
        array.format.four_cc = FourCc("DX10");
        // The last value is the layer count, which must match the 23 elements of data appended
        // below.
        array.extension = dx10_header{71, 3, 0, 23};
        dds_description cube;
        cube.caps2 = caps2_all_faces;
        const std::pair<const char*, std::string> cases[] = {
            {"an array of 23 layers", sparse("array.dds", array, 23)},
            {"a cube map", sparse("cube.dds", cube, 6)},
        };
        ASSERT_NE(BytesRead(), 0u) << "no count of bytes read";
        for (const auto& [what, path] : cases)
        {
            // The counter covers the whole process, so only the difference around the load says
            // anything about it.
            const std::uint64_t before = BytesRead();
            const GLuint texture = LoadDDSTexture(path, {});
            const std::uint64_t read = BytesRead() - before;
            EXPECT_NE(texture, 0u) << what;
            // The 64 KiB on top leave room for the header, read buffering and the reads of the
            // counter itself. A second image would add 2796216 bytes, far beyond that slack.
            EXPECT_LT(read, element + (64 << 10)) << what << ": bytes read";
            glDeleteTextures(1, &texture);
        }
    }

    TEST_F(dds_files, TextureThatGlCannotStoreIsNotHandedOut)
    {
        GLint largest = 0;
        glGetIntegerv(GL_MAX_TEXTURE_SIZE, &largest);
        // Twice the limit is certain to be refused by GL, while a height of 4 keeps the file
        // small. With a limit of 16384 the image is 32768 x 4, one row of 8192 blocks, or 65536
        // bytes.
        const auto too_wide = static_cast<std::uint32_t>(largest) * 2;
        const std::string path = Write("wide.dds", BlockFile(block_format::bc1, too_wide, 4, 1));
        // Creates and deletes a texture only to learn which name the driver hands out now. A
        // texture the loader failed to delete would probably get this name or one soon after it,
        // so eight names from here are checked at the end. glCreateTextures makes a real object at
        // once, which glIsTexture then recognises even if it has no storage.
        const GLuint probe = [] { GLuint t; glCreateTextures(GL_TEXTURE_2D, 1, &t); return t; }();
        glDeleteTextures(1, &probe);

        serial_test::log_capture log;
        EXPECT_EQ(LoadDDSTexture(path, {}), 0u);
        EXPECT_NE(log.Text().find("storage"), std::string::npos) << log.Text();
        for (GLuint name = probe; name < probe + 8; ++name) EXPECT_FALSE(glIsTexture(name)) << name;
    }

    TEST_F(dds_files, FontAtlasKeepsItsChannelsAndSize)
    {
        // Stored blue, green, red, alpha: red 30, green 20, blue 10.
        const std::string path = Write("arial.dds", BgraFile(32, 16, 3, {10, 20, 30, 40}));
        const atlas_texture atlas = LoadFontAtlas(path);
        ASSERT_NE(atlas.texture, 0u);
        EXPECT_EQ(atlas.width, 32u);
        EXPECT_EQ(atlas.height, 16u);
        EXPECT_EQ(TextureLevelParameter(atlas.texture, 0, GL_TEXTURE_INTERNAL_FORMAT), GL_RGBA8);
        EXPECT_EQ(TextureParameter(atlas.texture, GL_TEXTURE_IMMUTABLE_LEVELS), 3);
        EXPECT_EQ(TextureParameter(atlas.texture, GL_TEXTURE_MAX_LEVEL), 2);
        EXPECT_EQ(TextureParameter(atlas.texture, GL_TEXTURE_MIN_FILTER), GL_LINEAR_MIPMAP_NEAREST);
        // The bytes 10, 20, 30, 40 of the file must come back as 30, 20, 10, 40: red and blue
        // change places, green and alpha stay. Level 2 is the last of 32 x 16, 16 x 8 and 8 x 4.
        for (GLint level : {0, 2}) ExpectEveryTexel(ReadTexels(atlas.texture, level), {30, 20, 10, 40}, "level " + std::to_string(level));
        glDeleteTextures(1, &atlas.texture);

        EXPECT_EQ(LoadFontAtlasTexture(Write("block.dds", BlockFile(block_format::bc1, 8, 8, 1))), 0u) << "atlases are uncompressed";
    }

    struct sky_box : dds_files
    {
        // Colours that read back the same whether or not sRGB decoding applies.
        const std::array<rgb, 6> colours{{{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 0}, {0, 255, 255}, {255, 255, 255}}};

        // Path i holds colours[i], so the position in the list tells which colour a face of the
        // cube must show. The defaults give a full chain of 8, 4, 2 and 1.
        std::vector<std::string> Faces(std::uint32_t size = 8, std::uint32_t levels = 4)
        {
            std::vector<std::string> paths;
            const char* names[] = {"right", "left", "top", "bottom", "front", "back"};
            for (std::size_t i = 0; i < 6; ++i)
                paths.push_back(Write(std::string(names[i]) + ".dds", BlockFile(block_format::bc1, size, size, levels, colours[i])));
            return paths;
        }

        void ExpectFace(GLuint cube, GLint face, rgb colour)
        {
            // A cube map counts as six layers in direct state access, so ReadTexels can pick the
            // face by its z offset.
            ExpectEveryTexel(ReadTexels(cube, 0, face), {colour.r, colour.g, colour.b, 255}, "face " + std::to_string(face));
        }
    };

    TEST_F(sky_box, SixFacesInOrder)
    {
        const GLuint cube = LoadCubeMap(Faces());
        ASSERT_NE(cube, 0u);
        // LoadCubeMap has no colour space argument; a BC1 face is expected to become sRGB.
        EXPECT_EQ(TextureLevelParameter(cube, 0, GL_TEXTURE_INTERNAL_FORMAT), LoadedFormat(GL_COMPRESSED_SRGB_ALPHA_S3TC_DXT1_EXT));
        EXPECT_EQ(TextureParameter(cube, GL_TEXTURE_IMMUTABLE_LEVELS), 4);
        EXPECT_EQ(TextureParameter(cube, GL_TEXTURE_MIN_FILTER), GL_LINEAR);
        EXPECT_EQ(TextureParameter(cube, GL_TEXTURE_WRAP_R), GL_CLAMP_TO_EDGE);
        for (GLint face = 0; face < 6; ++face) ExpectFace(cube, face, colours[face]);
        glDeleteTextures(1, &cube);
    }

    // The first face sets what the others must match, so the misfit is put at index 3, where the
    // cube already has its format and size.
    TEST_F(sky_box, FaceThatDoesNotFitIsLeftOut)
    {
        struct misfit
        {
            const char* what;
            bytes file;
        };
        // The BC3 file and the 8 x 8 file with 2 levels each differ from the first face in a
        // single respect. The 4 x 4 file has to differ in two, as that size has no more than 3
        // levels.
        const misfit misfits[] = {
            {"another size", BlockFile(block_format::bc1, 4, 4, 3, {0, 0, 0})},
            {"another level count", BlockFile(block_format::bc1, 8, 8, 2, {0, 0, 0})},
            {"BC3", BlockFile(block_format::bc3, 8, 8, 4, {0, 0, 0})},
            {"not square", BlockFile(block_format::bc1, 8, 4, 3, {0, 0, 0})},
            {"not a DDS file", bytes(10, 0)},
        };
        for (const misfit& m : misfits)
        {
            SCOPED_TRACE(m.what);
            std::vector<std::string> faces = Faces();
            faces[3] = Write("misfit.dds", m.file);
            serial_test::log_capture log;
            const GLuint cube = LoadCubeMap(faces);
            ASSERT_NE(cube, 0u);
            EXPECT_NE(log.Text().find("misfit.dds"), std::string::npos);
            // Face 3 is not read, since nothing is promised about the content of a face left out.
            for (GLint face : {0, 1, 2, 4, 5}) ExpectFace(cube, face, colours[face]);
            glDeleteTextures(1, &cube);
        }
    }

    TEST_F(sky_box, NoCubeWithoutAUsableFirstFaceOrSixFaces)
    {
        std::vector<std::string> faces = Faces();
        faces[0] = folder.File("missing.dds");
        EXPECT_EQ(LoadCubeMap(faces), 0u);
        faces = Faces();
        // This file loads as a plain texture size, but 16 x 8 is not square and cannot start a
        // cube.
        faces[0] = Write("flat.dds", BlockFile(block_format::bc1, 16, 8, 1));
        EXPECT_EQ(LoadCubeMap(faces), 0u);
        faces = Faces();
        // The five remaining files are all good, so only their number can be the reason for the
        // refusal.
        faces.pop_back();
        EXPECT_EQ(LoadCubeMap(faces), 0u);
    }

    // Each face is a file read and uploaded on its own; asked to quit (here by the window's
    // check) after the first, the sky box is given up rather than finished.
    TEST_F(sky_box, AQuitRequestBetweenFacesMakesNoSkyBox)
    {
        const std::vector<std::string> faces = Faces();
        // Set after the files are written. The check says yes from the first call, so the expected
        // "after 1 of its 6 faces" also shows that one face is read before anyone asks.
        platform::SetWindowCloseCheck([] { return true; });
        serial_test::log_capture log;
        const GLuint cube = LoadCubeMap(faces);
        // The check outlives this test, so it is cleared before the expectations; left in place,
        // it would stop sky boxes in later tests.
        platform::SetWindowCloseCheck({});
        EXPECT_EQ(cube, 0u);
        EXPECT_NE(log.Text().find("Sky box is not made: asked to quit after 1 of its 6 faces"), std::string::npos) << log.Text();
    }

    // Files written by another tool, as artists' tools write them.
    TEST_F(dds_files, ImageMagickFilesLoad)
    {
        if (std::system("command -v convert >/dev/null 2>&1") != 0) GTEST_SKIP() << "ImageMagick is not installed";
        struct made
        {
            const char* arguments;
            GLint internal_format;
            GLint levels;
        };
        // The mipmaps define counts the levels below the base, so 3 gives 4 in all. Without it the
        // 64 x 64 file is expected to hold its whole chain: 64, 32, 16, 8, 4, 2, 1, which is 7.
        const made files[] = {
            {"-size 64x32 gradient:red-blue -define dds:compression=dxt1 -define dds:mipmaps=3", GL_COMPRESSED_SRGB_ALPHA_S3TC_DXT1_EXT, 4},
            {"-size 64x64 gradient: -alpha set -channel A -evaluate set 50% +channel -define dds:compression=dxt5",
             GL_COMPRESSED_SRGB_ALPHA_S3TC_DXT5_EXT, 7},
        };
        for (const made& m : files)
        {
            SCOPED_TRACE(m.arguments);
            const std::string path = folder.File("magick.dds");
            ASSERT_EQ(std::system(("convert " + std::string(m.arguments) + " " + path).c_str()), 0);
            dds_reader reader;
            // Reading the file on its own first separates a file the reader rejects from a failure
            // of the upload.
            ASSERT_EQ(reader.Load(path), dds_result::loaded);
            const GLuint texture = LoadDDSTexture(path, {.sRGB = true});
            ASSERT_NE(texture, 0u);
            EXPECT_EQ(TextureLevelParameter(texture, 0, GL_TEXTURE_INTERNAL_FORMAT), LoadedFormat(m.internal_format));
            EXPECT_EQ(TextureParameter(texture, GL_TEXTURE_IMMUTABLE_LEVELS), m.levels);
            glDeleteTextures(1, &texture);
        }
    }
}
