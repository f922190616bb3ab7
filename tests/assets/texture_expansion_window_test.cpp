/*
 * Expands block compressed textures into plain RGBA ones and compares the result with what GL
 * itself decodes. Blocks makes the compressed data and MakeCompressed uploads it for each level
 * and face, with sampling state that differs from GL's defaults. A test reads the decoded texels
 * first, because a successful expansion deletes the texture it was given. The other tests cover
 * the cases where the same texture comes back: a quit request part way, the name 0, and a target
 * that is not expanded.
 */
#include "assets/texture_expansion.h"

#include "assets/dds_builder.h"
#include "assets/gl_test_context.h"
#include "platform/quit_request.h"

#include <gtest/gtest.h>

namespace
{
    using namespace corvane;
    using namespace assets_test;

    // Adds nothing to the base and only gives these tests a suite name of their own.
    struct texture_expansion : gl_test
    {
    };

    // Blocks of a different colour each (and a different alpha in BC3), so a block decoded out of
    // place shows.
    std::vector<std::uint8_t> Blocks(bool bc3, GLsizei width, GLsizei height, int seed)
    {
        byte_writer out;
        // With one byte per block the level's size in bytes is its number of 4 x 4 blocks: 16 for
        // a 16 x 16 level, and 1 for a 2 x 2 level, since a part of a block takes a whole one.
        const std::size_t blocks = BlockLevelBytes(static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height), 1);
        for (std::size_t b = 0; b < blocks; ++b)
        {
            // Wraps at 256. Block 0 of seed 0 gives 37 and block 1 gives 74, while block 0 of seed
            // 1 gives 48, so neighbouring blocks differ and so do levels and faces. 37 is odd, so
            // the value first repeats after 256 blocks.
            const auto step = static_cast<std::uint8_t>(37 * (b + 1) + 11 * seed);
            const rgb colour{step, static_cast<std::uint8_t>(255 - step), static_cast<std::uint8_t>(step * 3)};
            // For step 37 the colour is 37, 218, 111 and the alpha 37 / 2 + 64 = 82. The alpha
            // stays between 64 and 191, so it is never plainly opaque or transparent.
            bc3 ? SolidBc3Block(out, colour, static_cast<std::uint8_t>(step / 2 + 64)) : SolidBc1Block(out, colour);
        }
        return out.bytes;
    }

    // A compressed texture of `levels` levels (six faces for a cube map) with sampling
    // parameters other than GL's defaults.
    GLuint MakeCompressed(GLenum target, GLenum format, GLsizei size, GLsizei levels)
    {
        const bool bc3 = format == GL_COMPRESSED_RGBA_S3TC_DXT5_EXT || format == GL_COMPRESSED_SRGB_ALPHA_S3TC_DXT5_EXT;
        GLuint texture = 0;
        glCreateTextures(target, 1, &texture);
        glTextureStorage2D(texture, levels, format, size, size);
        // Halves the edge down to 1 and keeps it there: 16, 8, 4, 2, 1.
        for (GLsizei level = 0, edge = size; level < levels; ++level, edge = std::max(1, edge / 2))
        {
            if (target == GL_TEXTURE_CUBE_MAP)
                for (GLint face = 0; face < 6; ++face)
                {
                    // Six seeds per level, so face 0 of level 1 gets seed 6 and no two faces of
                    // the texture share one. The upload below takes the face as its z offset.
                    const std::vector<std::uint8_t> blocks = Blocks(bc3, edge, edge, level * 6 + face);
                    glCompressedTextureSubImage3D(texture, level, 0, 0, face, edge, edge, 1, format, static_cast<GLsizei>(blocks.size()),
                                                  blocks.data());
                }
            else
            {
                const std::vector<std::uint8_t> blocks = Blocks(bc3, edge, edge, level);
                glCompressedTextureSubImage2D(texture, level, 0, 0, edge, edge, format, static_cast<GLsizei>(blocks.size()), blocks.data());
            }
        }
        // GL starts a texture with other filters, repeat wrapping and a highest level of 1000, so
        // an expansion that forgot to copy a parameter would show.
        glTextureParameteri(texture, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_NEAREST);
        glTextureParameteri(texture, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTextureParameteri(texture, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTextureParameteri(texture, GL_TEXTURE_WRAP_T, GL_MIRRORED_REPEAT);
        glTextureParameteri(texture, GL_TEXTURE_WRAP_R, GL_CLAMP_TO_EDGE);
        glTextureParameteri(texture, GL_TEXTURE_MAX_LEVEL, levels - 1);
        return texture;
    }

    // The expansion holds, level by level and face by face, the texels GL decodes from the
    // compressed texture, stored unconverted (sRGB stays encoded), under the same sampling.
    TEST_F(texture_expansion, ExpandedTextureHoldsTheDecodedTexelsUnderTheSameSampling)
    {
        struct expansion_case
        {
            GLenum target;
            GLenum format;
            GLint expanded_format;
        };
        const expansion_case cases[] = {
            {GL_TEXTURE_2D, GL_COMPRESSED_RGBA_S3TC_DXT1_EXT, GL_RGBA8},
            {GL_TEXTURE_2D, GL_COMPRESSED_SRGB_ALPHA_S3TC_DXT1_EXT, GL_SRGB8_ALPHA8},
            {GL_TEXTURE_2D, GL_COMPRESSED_RGBA_S3TC_DXT5_EXT, GL_RGBA8},
            {GL_TEXTURE_2D, GL_COMPRESSED_SRGB_ALPHA_S3TC_DXT5_EXT, GL_SRGB8_ALPHA8},
            {GL_TEXTURE_CUBE_MAP, GL_COMPRESSED_SRGB_ALPHA_S3TC_DXT1_EXT, GL_SRGB8_ALPHA8},
        };
        // Five levels are the full chain of a 16 texel edge. The last two, 2 and 1 texels wide,
        // are smaller than a block.
        constexpr GLsizei size = 16;
        constexpr GLsizei levels = 5;
        for (const expansion_case& c : cases)
        {
            SCOPED_TRACE(testing::Message() << "target " << c.target << ", format " << c.format);
            const GLuint compressed = MakeCompressed(c.target, c.format, size, levels);
            const GLint faces = c.target == GL_TEXTURE_CUBE_MAP ? 6 : 1;
            // Read before the expansion, which deletes the compressed texture.
            std::vector<std::vector<std::uint8_t>> decoded;
            for (GLint level = 0; level < levels; ++level)
                for (GLint face = 0; face < faces; ++face) decoded.push_back(ReadTexels(compressed, level, face));

            const GLuint expanded = assets::ExpandBlockCompressed(compressed, c.target);
            // Stops here if the texture came back as it was, as the checks below would then look
            // at the source instead of a copy.
            ASSERT_NE(expanded, compressed);
            EXPECT_FALSE(glIsTexture(compressed)) << "the compressed texture is deleted";
            EXPECT_EQ(TextureLevelParameter(expanded, 0, GL_TEXTURE_INTERNAL_FORMAT), c.expanded_format);
            EXPECT_EQ(TextureParameter(expanded, GL_TEXTURE_IMMUTABLE_LEVELS), levels);
            EXPECT_EQ(TextureLevelParameter(expanded, 0, GL_TEXTURE_WIDTH), size);
            EXPECT_EQ(TextureParameter(expanded, GL_TEXTURE_MIN_FILTER), GL_LINEAR_MIPMAP_NEAREST);
            EXPECT_EQ(TextureParameter(expanded, GL_TEXTURE_MAG_FILTER), GL_NEAREST);
            EXPECT_EQ(TextureParameter(expanded, GL_TEXTURE_WRAP_S), GL_CLAMP_TO_EDGE);
            EXPECT_EQ(TextureParameter(expanded, GL_TEXTURE_WRAP_T), GL_MIRRORED_REPEAT);
            EXPECT_EQ(TextureParameter(expanded, GL_TEXTURE_MAX_LEVEL), levels - 1);
            // Runs through the levels and faces in the order in which they were pushed above.
            std::size_t index = 0;
            for (GLint level = 0; level < levels; ++level)
                for (GLint face = 0; face < faces; ++face)
                    EXPECT_EQ(ReadTexels(expanded, level, face), decoded[index++]) << "level " << level << ", face " << face;
            glDeleteTextures(1, &expanded);
        }
    }

    // A large texture is copied a band of rows at a time, and a quit asked for meanwhile is
    // answered between two bands: the compressed texture comes back whole, the copy is dropped.
    TEST_F(texture_expansion, AQuitRequestStopsTheCopyBetweenBands)
    {
        const GLuint compressed = MakeCompressed(GL_TEXTURE_2D, GL_COMPRESSED_RGBA_S3TC_DXT1_EXT, 1024, 1);
        const std::vector<std::uint8_t> decoded = ReadTexels(compressed, 0);
        int checks = 0;
        // Says no twice and yes the third time, so two bands are copied before the stop.
        platform::SetWindowCloseCheck([&checks] { return ++checks > 2; });
        const GLuint result = assets::ExpandBlockCompressed(compressed, GL_TEXTURE_2D);
        // The check refers to a local counter, so it has to be removed before the test ends.
        platform::SetWindowCloseCheck({});
        // Exactly three also shows that nothing asks again once the answer was yes.
        EXPECT_EQ(checks, 3) << "asked before each band, and a 1024 x 1024 texture takes more than three";
        EXPECT_EQ(result, compressed);
        ASSERT_TRUE(glIsTexture(compressed));
        EXPECT_EQ(TextureLevelParameter(compressed, 0, GL_TEXTURE_INTERNAL_FORMAT), GL_COMPRESSED_RGBA_S3TC_DXT1_EXT);
        // The format and the texels are both compared, since the same name alone would not show
        // that the content is intact.
        EXPECT_EQ(ReadTexels(compressed, 0), decoded);
        glDeleteTextures(1, &compressed);
    }

    TEST_F(texture_expansion, TexturesItCannotExpandComeBackUntouched)
    {
        EXPECT_EQ(assets::ExpandBlockCompressed(0, GL_TEXTURE_2D), 0u);
        GLuint array = 0;
        glCreateTextures(GL_TEXTURE_2D_ARRAY, 1, &array);
        glTextureStorage3D(array, 1, GL_COMPRESSED_RGBA_S3TC_DXT1_EXT, 4, 4, 2);
        // The format is one that is expanded for a 2D texture, so here it is the array target that
        // rules it out.
        EXPECT_EQ(assets::ExpandBlockCompressed(array, GL_TEXTURE_2D_ARRAY), array);
        EXPECT_TRUE(glIsTexture(array));
        glDeleteTextures(1, &array);
    }
}
