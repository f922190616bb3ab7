/*
 * Encodes small pictures with EncodeDDS and reads the bytes back, so the header, the file size and
 * the texels are checked as a reader of the file would meet them. Solid makes the input and Encode
 * turns it into bytes. Header fields are read at fixed offsets, and level data is expected from
 * data_start on. Refused input goes straight to EncodeDDS, because Encode treats a refusal as a
 * failure. The last tests check MipChain, MipCount and HalveImage without encoding anything.
 */
#include "dds_writer.h"

#include "bc_decode.h"
#include "byte_reader.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
    using namespace corvane::authoring;
    using checks::byte_reader;

    // Four bytes of magic text and the 124 bytes the header states as its own size: 4 + 124 = 128.
    constexpr std::size_t data_start = 128;

    // Writes the same four channel values at every fourth byte, in red, green, blue, alpha order.
    // It relies on the constructor having sized the pixel buffer.
    rgba_image Solid(u32 w, u32 h, glm::u8vec4 colour)
    {
        rgba_image image(w, h);
        for (std::size_t i = 0; i < image.pixels.size(); i += 4)
            for (int c = 0; c < 4; ++c) image.pixels[i + c] = colour[c];
        return image;
    }

    // ASSERT cannot be used in a function that returns a value, so a refusal is recorded with
    // EXPECT and an empty buffer is returned.
    std::vector<u8> Encode(const rgba_image& image, dds_format format, bool mips = true)
    {
        auto bytes = EncodeDDS(image, format, colour_space::srgb, mips);
        EXPECT_TRUE(bytes.has_value());
        return bytes.value_or(std::vector<u8>{});
    }

    // The cases below fill these members by position, so a change of order here must be made there
    // too.
    struct header_case
    {
        dds_format format;
        u32 pixel_flags, four_cc, bit_count, red, green, blue, alpha;
        u32 header_flags, pitch; // for 64 x 32
    };

    class DDSHeader : public ::testing::TestWithParam<header_case>
    {
    };

    TEST_P(DDSHeader, DescribesTheFormatAsLegacyReadersExpect)
    {
        // The sides differ so that a swapped width and height shows: the file stores the height
        // first.
        const header_case& c = GetParam();
        const std::vector<u8> bytes = Encode(Solid(64, 32, {1, 2, 3, 4}), c.format);
        const byte_reader in{bytes};
        EXPECT_EQ(in.Text(0, 4), "DDS ");
        EXPECT_EQ(in.U32(4), 124u);
        EXPECT_EQ(in.U32(8), c.header_flags);
        EXPECT_EQ(in.U32(12), 32u); // height
        EXPECT_EQ(in.U32(16), 64u); // width
        EXPECT_EQ(in.U32(20), c.pitch);
        EXPECT_EQ(in.U32(28), 7u); // 64 x 32 down to 1 x 1
        EXPECT_EQ(in.U32(76), 32u);
        EXPECT_EQ(in.U32(80), c.pixel_flags);
        EXPECT_EQ(in.U32(84), c.four_cc);
        EXPECT_EQ(in.U32(88), c.bit_count);
        EXPECT_EQ(in.U32(92), c.red);
        EXPECT_EQ(in.U32(96), c.green);
        EXPECT_EQ(in.U32(100), c.blue);
        EXPECT_EQ(in.U32(104), c.alpha);
        EXPECT_EQ(in.U32(108), 0x401008u); // texture, complex, mipmap
        EXPECT_EQ(in.U32(112), 0u); // no cube map, no volume
    }

    // The file is little-endian, so the first letter goes in the lowest byte: 'D' 0x44, 'X' 0x58,
    // 'T' 0x54 and '1' 0x31 make 0x31545844, which lies in the file as the text DXT1.
    constexpr u32 dxt1 = 'D' | 'X' << 8 | 'T' << 16 | u32{'1'} << 24;
    constexpr u32 dxt5 = 'D' | 'X' << 8 | 'T' << 16 | u32{'5'} << 24;
    // The pitch of a compressed format is the size of the whole first level: 64 x 32 is 16 x 8
    // blocks, so 1024 bytes for bc1 and 2048 for bc3. For bgra8 it is one row, 64 x 4 = 256 bytes.
    INSTANTIATE_TEST_SUITE_P(Formats, DDSHeader,
                             ::testing::Values(header_case{dds_format::bc1, 0x4, dxt1, 0, 0, 0, 0, 0, 0xA1007, 16 * 8 * 8},
                                               header_case{dds_format::bc3, 0x4, dxt5, 0, 0, 0, 0, 0, 0xA1007, 16 * 8 * 16},
                                               header_case{dds_format::bgra8, 0x41, 0, 32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000, 0x2100F, 64 * 4}));

    TEST(DDSWriter, LevelsFillTheFileExactly)
    {
        struct size_case
        {
            u32 w, h, levels;
        };
        // The level count follows the longer side, halved and rounded down: 300, 150, 75, 37, 18,
        // 9, 4, 2, 1 is nine levels, and 5 x 3, 2 x 1, 1 x 1 is three.
        for (const size_case c : {size_case{1, 1, 1}, {2, 2, 2}, {4, 4, 3}, {256, 128, 9}, {300, 20, 9}, {5, 3, 3}})
            for (const dds_format format : {dds_format::bc1, dds_format::bc3, dds_format::bgra8})
            {
                const std::vector<u8> bytes = Encode(Solid(c.w, c.h, {9, 9, 9, 9}), format);
                const byte_reader in{bytes};
                EXPECT_EQ(in.U32(28), c.levels) << c.w << " x " << c.h;
                // The sum uses DDSLevelSize itself, so it proves only that no level is missing,
                // padded or extra; the next test pins the sizes. For 5 x 3 in bc1 it is 128 + 16 +
                // 8 + 8 = 160.
                std::size_t expected = data_start;
                u32 w = c.w, h = c.h;
                for (u32 level = 0; level < c.levels; ++level)
                {
                    expected += DDSLevelSize(format, w, h);
                    // The shorter side reaches 1 first and must stay there: 300 x 20 is 18 x 1 at
                    // its fifth level, and a height of 0 after that would give wrong sizes.
                    w = std::max(1u, w / 2);
                    h = std::max(1u, h / 2);
                }
                EXPECT_EQ(bytes.size(), expected) << c.w << " x " << c.h;
            }
    }

    TEST(DDSWriter, LevelSizesFollowBlocksAndPixels)
    {
        // A started block counts whole: 2 x 2 still takes one block of 8 bytes, and a fifth column
        // adds a second. Uncompressed rows have no padding: 3 x 2 x 4 = 24.
        EXPECT_EQ(DDSLevelSize(dds_format::bc1, 2, 2), 8u);
        EXPECT_EQ(DDSLevelSize(dds_format::bc1, 5, 4), 16u);
        EXPECT_EQ(DDSLevelSize(dds_format::bc3, 8, 8), 64u);
        EXPECT_EQ(DDSLevelSize(dds_format::bgra8, 3, 2), 24u);
    }

    TEST(DDSWriter, WithoutMipsOneLevelAndNoMipmapCaps)
    {
        const std::vector<u8> bytes = Encode(Solid(16, 16, {1, 1, 1, 1}), dds_format::bc1, false);
        const byte_reader in{bytes};
        EXPECT_EQ(in.U32(28), 1u);
        EXPECT_EQ(in.U32(108), 0x1000u);
        // 16 x 16 is 4 x 4 blocks of 8 bytes each.
        EXPECT_EQ(bytes.size(), data_start + 16 * 8);
    }

    TEST(DDSWriter, UncompressedPixelsAreStoredBlueGreenRedAlpha)
    {
        rgba_image image(2, 1);
        image.pixels = {10, 20, 30, 40, 50, 60, 70, 80};
        const std::vector<u8> bytes = Encode(image, dds_format::bgra8, false);
        // Red and blue change places within each pixel while green and alpha stay. The inner
        // parentheses keep the macro from splitting the list at its commas.
        EXPECT_EQ(std::vector<u8>(bytes.begin() + data_start, bytes.end()), (std::vector<u8>{30, 20, 10, 40, 70, 60, 50, 80}));
    }

    // Red on the left half, blue on the right: each texel of the first block must decode to the
    // colour it had, which fails when rows and columns or the channels are mixed up.
    TEST(DDSWriter, CompressedBlocksKeepTexelPlaceAndColour)
    {
        rgba_image image(8, 4);
        // Opaque red and fully clear blue alternate at every texel, so colour and alpha both
        // change between neighbours.
        for (u32 y = 0; y < 4; ++y)
            for (u32 x = 0; x < 8; ++x) image.Set(x, y, (x + y) % 2 == 0 ? glm::vec4(1, 0, 0, 1) : glm::vec4(0, 0, 1, 0));
        for (const dds_format format : {dds_format::bc1, dds_format::bc3})
        {
            const std::vector<u8> bytes = Encode(image, format, false);
            const std::size_t block = format == dds_format::bc1 ? 8 : 16;
            for (int b = 0; b < 2; ++b)
            {
                // Blocks follow each other from left to right, so block b holds columns 4b to 4b +
                // 3. Four is even, so both blocks show the same pattern.
                const u8* at = &bytes[data_start + b * block];
                // A bc3 block holds 8 bytes of alpha and then its colour part, laid out like a bc1
                // block.
                const auto colours = checks::DecodeColourBlock(format == dds_format::bc1 ? at : at + 8);
                for (int i = 0; i < 16; ++i)
                {
                    // Texel i is at column i % 4 and row i / 4: texel 6 is column 2, row 1, an odd
                    // sum, so blue.
                    const bool red = ((i % 4) + (i / 4)) % 2 == 0;
                    // Block colours have fewer bits than the picture, hence the tolerance. Alpha
                    // end points keep 8 bits, so 0 and 255 must come back exactly.
                    EXPECT_NEAR(colours[i].r, red ? 255 : 0, 8) << "texel " << i;
                    EXPECT_NEAR(colours[i].b, red ? 0 : 255, 8) << "texel " << i;
                }
                if (format == dds_format::bc3)
                {
                    const auto alphas = checks::DecodeAlphaBlock(at);
                    for (int i = 0; i < 16; ++i) EXPECT_EQ(alphas[i], ((i % 4) + (i / 4)) % 2 == 0 ? 255 : 0) << "texel " << i;
                }
            }
        }
    }

    TEST(DDSWriter, SmallLevelsRepeatTheirTexelsInsideTheBlock)
    {
        // A 2 x 1 picture: the texels past its edge copy the last one instead of black.
        rgba_image image(2, 1);
        image.Set(0, 0, {0, 1, 0, 1});
        image.Set(1, 0, {0, 1, 0, 1});
        const std::vector<u8> bytes = Encode(image, dds_format::bc1, false);
        // Only the first two of the 16 decoded texels lie in the picture; black filling would show
        // as a green near 0.
        for (const glm::ivec4& texel : checks::DecodeColourBlock(&bytes[data_start])) EXPECT_GT(texel.g, 240);
    }

    TEST(DDSWriter, RefusesPicturesItCannotStore)
    {
        EXPECT_FALSE(EncodeDDS(rgba_image(0, 4), dds_format::bc1, colour_space::srgb).has_value());
        EXPECT_FALSE(EncodeDDS(rgba_image(4, 0), dds_format::bgra8, colour_space::srgb, false).has_value());
        EXPECT_FALSE(EncodeDDS(rgba_image(max_dds_side + 1, 1), dds_format::bc1, colour_space::srgb).has_value());
        // Each level must be half the one before: after 8 x 8 only 4 x 4 fits, and after 1 x 1
        // nothing may follow.
        const std::vector<rgba_image> wrong_level = {rgba_image(8, 8), rgba_image(3, 4)};
        EXPECT_FALSE(EncodeDDS(wrong_level, dds_format::bc3).has_value());
        const std::vector<rgba_image> too_many = {rgba_image(1, 1), rgba_image(1, 1)};
        EXPECT_FALSE(EncodeDDS(too_many, dds_format::bc1).has_value());
        EXPECT_FALSE(EncodeDDS(std::vector<rgba_image>{}, dds_format::bc1).has_value());
    }

    TEST(MipChain, HalvesDownToOnePixel)
    {
        const auto chain = MipChain(rgba_image(16, 4), colour_space::linear);
        ASSERT_EQ(chain.size(), 5u);
        const glm::uvec2 sizes[] = {{16, 4}, {8, 2}, {4, 1}, {2, 1}, {1, 1}};
        for (std::size_t i = 0; i < chain.size(); ++i)
        {
            EXPECT_EQ(chain[i].width, sizes[i].x);
            EXPECT_EQ(chain[i].height, sizes[i].y);
        }
        EXPECT_EQ(MipCount(0, 0), 0u);
        // The longer side alone sets the count: 1024 is 2 to the 10th, so ten halvings and the
        // first level.
        EXPECT_EQ(MipCount(1024, 1), 11u);
    }

    // Black and white texels average to half the light, which sRGB stores as 188, not 128:
    // averaging the stored values would darken every smaller level of a colour texture.
    TEST(MipChain, ColourLevelsAverageLightAndDataLevelsAverageValues)
    {
        // Alpha follows the colours, 0 and 255 twice each, so a plain average is 127.5 and either
        // rounding passes.
        rgba_image checker(2, 2);
        checker.pixels = {0, 0, 0, 0, 255, 255, 255, 255, 255, 255, 255, 255, 0, 0, 0, 0};
        const rgba_image colour = HalveImage(checker, colour_space::srgb);
        const rgba_image data = HalveImage(checker, colour_space::linear);
        EXPECT_NEAR(colour.pixels[0], 188, 1);
        EXPECT_NEAR(colour.pixels[3], 128, 1); // alpha is coverage: averaged as it is
        EXPECT_NEAR(data.pixels[0], 128, 1);
    }
}
