/*
 * Tests dds_reader with DDS files built from descriptions, so that each expected result, offset
 * and size follows from the header fields a case sets. Small files go straight to Parse from
 * memory; the tests of Load, LoadDDSTexture and HeldTextureBytes write files to a temporary
 * folder, the large ones mostly holes. Where the point is that a body is not read, the load runs
 * in a child process and the growth of its memory is compared with a bound far below the size of
 * the body. The last tests check the static format and size functions against tables.
 */
#include "assets/dds_reader.h"

#include "assets/dds_builder.h"
#include "assets/dds_texture.h"
#include "assets/texture_budget.h"
#include "platform/child_process.h"
#include "serialization/log_capture.h"
#include "serialization/temp_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>

#include <unistd.h>

namespace
{
    using namespace corvane;
    using namespace assets_test;
    using bytes = std::vector<std::uint8_t>;

    // Takes the file by value and moves it on, so a test can pass a named array and still have its
    // own copy afterwards.
    dds_result Parse(dds_reader& reader, bytes file) { return reader.Parse(std::move(file)); }

    // A header followed by `data_bytes` of filler. The tests look at where images lie and how
    // large they are, not at their pixels, so the caller only has to give the right count: the
    // default 4 x 4 BC1 description needs 8 bytes, which makes a file of 128 + 8 = 136.
    bytes WithData(const dds_description& d, std::size_t data_bytes)
    {
        bytes file = DdsHeader(d);
        file.resize(file.size() + data_bytes, 0xAB);
        return file;
    }

    // A file of `size` bytes that begins with `head`; the rest is a hole, so huge sizes cost nothing.
    std::string Sparse(const std::string& path, const bytes& head, std::uintmax_t size)
    {
        serial_test::WriteText(path, std::string(head.begin(), head.end()));
        // The file must exist before it can be resized, hence the write first. `size` must be at
        // least the length of `head`, or the header itself would be cut; when the two are equal
        // nothing changes and this is a plain write.
        std::filesystem::resize_file(path, size);
        return path;
    }

    // Keeps the default legacy BC1 format. A full chain has one level more than the power of two
    // of the edge: 4096 is 2^12, so its callers ask for 13.
    dds_description Square(std::uint32_t edge, std::uint32_t levels)
    {
        dds_description d;
        d.width = d.height = edge;
        d.mip_count = levels;
        return d;
    }

    // Both settings are needed: the DX10 code announces an extension, and DdsHeader writes its 20
    // bytes only if `extension` is set, which makes the header 148 bytes long instead of 128.
    // Callers give the extension as format, dimension, misc and array size, and fields left out
    // keep their defaults, so {71, 2} changes the dimension alone.
    dds_description Dx10(dx10_header extension, std::uint32_t width = 4, std::uint32_t height = 4)
    {
        dds_description d;
        d.width = width;
        d.height = height;
        d.format.four_cc = FourCc("DX10");
        d.extension = extension;
        return d;
    }

    // `make` is a function so that a file is built only when its case runs; `file` is just the
    // label printed on failure.
    struct result_case
    {
        const char* file;
        std::function<bytes()> make;
        dds_result expected;
    };

    // Cases that patch bytes rely on the header layout: 3 is the last byte of the magic, 4 starts
    // the header size, 76 the pixel format size. Data sizes are chosen so that only the tested
    // rule can decide: the array of 3000 has all its 8 * 3000 bytes, so its count is what is
    // refused. The array of 4 billion has 64 bytes and still gives not_supported, so the count is
    // judged before the data. The two 32-bit cases both reach 2^34 bytes: 2^30 pixels of 16 bytes
    // in a row, and 2^16 rows of 2^18 bytes.
    const std::vector<result_case> result_cases = {
        {"no bytes", [] { return bytes{}; }, dds_result::too_short},
        {"three bytes of magic", [] { return bytes{'D', 'D', 'S'}; }, dds_result::too_short},
        {"another magic", [] { bytes f = BlockFile(block_format::bc1, 4, 4, 1); f[3] = 'X'; return f; }, dds_result::not_dds},
        {"a header and no data (128 bytes)", [] { return DdsHeader({}); }, dds_result::too_short},
        {"an extension and no data (148 bytes)", [] { return DdsHeader(Dx10({})); }, dds_result::too_short},
        {"header size 123", [] { bytes f = BlockFile(block_format::bc1, 4, 4, 1); f[4] = 123; return f; }, dds_result::bad_header},
        {"pixel format size 31", [] { bytes f = BlockFile(block_format::bc1, 4, 4, 1); f[76] = 31; return f; }, dds_result::bad_header},
        {"a legacy format without DXGI match", [] { dds_description d; d.format.four_cc = FourCc("ABCD"); return WithData(d, 8); }, dds_result::not_supported},
        {"a legacy cube with two faces", [] { dds_description d; d.caps2 = 0x200 | 0x400 | 0x800; return WithData(d, 16); }, dds_result::not_supported},
        {"a legacy cube with every face", [] { dds_description d; d.caps2 = caps2_all_faces; return WithData(d, 48); }, dds_result::loaded},
        {"extension array size 0", [] { return WithData(Dx10({71, 3, 0, 0}), 8); }, dds_result::malformed},
        {"extension format P8 (113)", [] { return WithData(Dx10({113}), 16); }, dds_result::not_supported},
        {"extension format 0", [] { return WithData(Dx10({0}), 16); }, dds_result::not_supported},
        {"extension format 116", [] { return WithData(Dx10({116}), 16); }, dds_result::not_supported},
        {"extension 1-D texture with a height of 4", [] { return WithData(Dx10({71, 2}), 8); }, dds_result::malformed},
        {"extension 1-D texture, height not flagged",
         [] { dds_description d = Dx10({71, 2}); d.flags &= ~0x2u; return WithData(d, 8); }, dds_result::loaded},
        {"extension 3-D texture without the volume flag", [] { return WithData(Dx10({71, 4}), 8); }, dds_result::malformed},
        {"extension 3-D texture array",
         [] { dds_description d = Dx10({71, 4, 0, 2}); d.flags |= flag_volume; d.depth = 1; return WithData(d, 16); }, dds_result::not_supported},
        {"extension dimension 1", [] { return WithData(Dx10({71, 1}), 8); }, dds_result::not_supported},
        {"extension dimension 5", [] { return WithData(Dx10({71, 5}), 8); }, dds_result::not_supported},
        {"images one byte short", [] { bytes f = BlockFile(block_format::bc1, 8, 8, 4); f.pop_back(); return f; }, dds_result::malformed},
        {"images ending at the end", [] { return BlockFile(block_format::bc1, 8, 8, 4); }, dds_result::loaded},
        {"width 0", [] { dds_description d; d.width = 0; return WithData(d, 64); }, dds_result::malformed},
        {"height 0", [] { dds_description d; d.height = 0; return WithData(d, 64); }, dds_result::malformed},
        {"a volume of depth 0", [] { dds_description d; d.flags |= flag_volume; return WithData(d, 64); }, dds_result::malformed},
        {"a volume of depth 2", [] { dds_description d; d.flags |= flag_volume; d.depth = 2; return WithData(d, 16); }, dds_result::loaded},
        {"more levels than halvings of 4 x 4", [] { dds_description d; d.mip_count = 4; return WithData(d, 64); }, dds_result::malformed},
        {"every level of 4 x 4", [] { dds_description d; d.mip_count = 3; return WithData(d, 24); }, dds_result::loaded},
        {"a level count of 4 billion", [] { dds_description d; d.mip_count = 0xFFFFFFFF; return WithData(d, 64); }, dds_result::malformed},
        {"a level size past 32 bits", [] { return WithData(Dx10({2}, 0x40000000, 1), 64); }, dds_result::malformed},
        {"a slice size past 32 bits", [] { return WithData(Dx10({28}, 0x10000, 0x10000), 64); }, dds_result::malformed},
        {"an array of 3000", [] { return WithData(Dx10({71, 3, 0, 3000}), 8 * 3000); }, dds_result::not_supported},
        {"an array of 400 cubes", [] { return WithData(Dx10({71, 3, 0x4, 400}), 8 * 2400); }, dds_result::not_supported},
        {"an array of 4 billion", [] { return WithData(Dx10({71, 3, 0, 0xFFFFFFFF}), 64); }, dds_result::not_supported},
    };

    TEST(DdsReader, ResultCodes)
    {
        for (const result_case& c : result_cases)
        {
            // A new reader for each case, so that no result can depend on what an earlier file
            // left behind. Reuse of one reader is tested separately in
            // FailedParseLeavesTheReaderEmpty.
            dds_reader reader;
            EXPECT_EQ(Parse(reader, c.make()), c.expected) << c.file;
        }
    }

    TEST(DdsReader, LegacyBc1WithLevelsDescribesEveryImage)
    {
        dds_reader reader;
        ASSERT_EQ(Parse(reader, BlockFile(block_format::bc1, 8, 8, 4)), dds_result::loaded);
        EXPECT_EQ(reader.width, 8u);
        EXPECT_EQ(reader.height, 8u);
        // The header says depth 0 here, as the file is no volume; the reader reports 1, so sizes
        // can be multiplied by it.
        EXPECT_EQ(reader.depth, 1u);
        EXPECT_EQ(reader.mip_count, 4u);
        EXPECT_EQ(reader.array_size, 1u);
        EXPECT_EQ(reader.format, dxgi::bc1_unorm);
        EXPECT_EQ(reader.dimension, dds_reader::dimension_2d);
        EXPECT_FALSE(reader.cube);

        struct expected_image
        {
            std::uint32_t size, row_pitch, slice_size;
            std::size_t offset;
        };
        // The 8 x 8 level is 2 x 2 blocks of 8 bytes: row pitch 16, slice 32, starting right after
        // the 128-byte header. The next starts at 128 + 32 = 160. Levels of 4, 2 and 1 pixels each
        // take one whole block, so they follow 8 bytes apart.
        const expected_image images[] = {{8, 16, 32, 128}, {4, 8, 8, 160}, {2, 8, 8, 168}, {1, 8, 8, 176}};
        // Must stop the test on failure, since the loop indexes four images without checking.
        ASSERT_EQ(reader.images.size(), 4u);
        for (std::size_t i = 0; i < 4; ++i)
        {
            SCOPED_TRACE(i);
            EXPECT_EQ(reader.images[i].width, images[i].size);
            EXPECT_EQ(reader.images[i].height, images[i].size);
            EXPECT_EQ(reader.images[i].row_pitch, images[i].row_pitch);
            EXPECT_EQ(reader.images[i].slice_size, images[i].slice_size);
            // Compares addresses, not contents: an image points into the reader's own `bytes`, so
            // it is valid only as long as that array is neither freed nor reallocated.
            EXPECT_EQ(reader.images[i].data, reader.bytes.data() + images[i].offset);
        }
    }

    TEST(DdsReader, ExtensionCubeListsFacesElementMajor)
    {
        dds_reader reader;
        // The 0x4 in misc marks a cube, and the array size then counts cubes: 1 in the file
        // becomes 6 in the reader, one element for each face.
        dds_description d = Dx10({71, 3, 0x4, 1}, 8, 8);
        d.mip_count = 2;
        // Each face takes 32 bytes for 8 x 8 and 8 for 4 x 4, so 40, and the six faces fill the
        // data exactly.
        ASSERT_EQ(Parse(reader, WithData(d, 6 * 40)), dds_result::loaded);
        EXPECT_TRUE(reader.cube);
        EXPECT_EQ(reader.array_size, 6u);
        ASSERT_EQ(reader.images.size(), 12u);
        for (std::size_t face = 0; face < 6; ++face)
        {
            // All levels of one face come before the next face, so level l of a face is image face
            // * 2 + l. Face 2, for example, is image 4 and starts at 148 + 80 = 228.
            EXPECT_EQ(reader.images[face * 2].data, reader.bytes.data() + 148 + face * 40);
            EXPECT_EQ(reader.images[face * 2 + 1].width, 4u);
        }
    }

    TEST(DdsReader, LevelCountZeroIsOneLevel)
    {
        bytes file = BlockFile(block_format::bc3, 4, 4, 1);
        // Offset 28 is the low byte of the level count. The builder wrote 1, so the three higher
        // bytes are already 0 and clearing this one makes the whole count 0, while the data for
        // one level stays.
        file[28] = 0;
        dds_reader reader;
        ASSERT_EQ(Parse(reader, file), dds_result::loaded);
        EXPECT_EQ(reader.mip_count, 1u);
        EXPECT_EQ(reader.images.size(), 1u);
    }

    TEST(DdsReader, BytesAfterTheLastImageAreIgnored)
    {
        bytes file = BlockFile(block_format::bc1, 4, 4, 1);
        file.resize(file.size() + 100, 0);
        dds_reader reader;
        EXPECT_EQ(Parse(reader, file), dds_result::loaded);
    }

    TEST(DdsReader, FailedParseLeavesTheReaderEmpty)
    {
        dds_reader reader;
        // The first file has to load, so that there are images, bytes and sizes for the failing
        // parse to clear; on a fresh reader the checks below would prove nothing.
        ASSERT_EQ(Parse(reader, BlockFile(block_format::bc1, 8, 8, 4)), dds_result::loaded);
        bytes broken = BlockFile(block_format::bc1, 8, 8, 4);
        // The header stays valid and only the last image is short, so the refusal comes from the
        // image sizes and the header's values must be cleared as well.
        broken.pop_back();
        ASSERT_EQ(Parse(reader, broken), dds_result::malformed);
        EXPECT_TRUE(reader.images.empty());
        EXPECT_TRUE(reader.bytes.empty());
        EXPECT_EQ(reader.width, 0u);
        EXPECT_EQ(reader.mip_count, 0u);
        EXPECT_EQ(reader.format, dxgi::unknown);
        EXPECT_EQ(reader.dimension, 0u);
    }

    TEST(DdsReader, EveryTruncationIsRefusedAndLeavesTheReaderEmpty)
    {
        // The second file passes 77 as its DXGI format and so has the extension header: cuts fall
        // inside the magic, both kinds of header and the levels of each format. The full length is
        // left out of the loop below, because that file is complete and would load.
        for (const bytes& whole : {BlockFile(block_format::bc1, 16, 8, 5), BlockFile(block_format::bc3, 8, 8, 4, {0, 0, 255}, 77)})
        {
            for (std::size_t size = 0; size < whole.size(); ++size)
            {
                dds_reader reader;
                EXPECT_NE(Parse(reader, bytes(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(size))), dds_result::loaded) << size;
                EXPECT_TRUE(reader.images.empty());
            }
        }
    }

    TEST(DdsReader, LoadReportsFilesThatCannotBeRead)
    {
        serial_test::temp_folder folder;
        serial_test::WriteText(folder.File("empty.dds"), "");
        const bytes good = BlockFile(block_format::bc1, 4, 4, 1);
        serial_test::WriteText(folder.File("good.dds"), std::string(good.begin(), good.end()));

        dds_reader reader;
        EXPECT_EQ(reader.Load(folder.File("missing.dds")), dds_result::cannot_open);
        // A folder counts as a file that cannot be opened, while an empty file opens and then
        // fails to be read. Parse has no such distinction: given no bytes, it reports too_short,
        // as the first of the result cases shows.
        EXPECT_EQ(reader.Load(folder.path.string()), dds_result::cannot_open) << "a folder";
        EXPECT_EQ(reader.Load(folder.File("empty.dds")), dds_result::read_failed);
        ASSERT_EQ(reader.Load(folder.File("good.dds")), dds_result::loaded);
        EXPECT_EQ(reader.bytes, good);
        EXPECT_EQ(reader.images[0].data, reader.bytes.data() + 128);
        // Reuses the reader that has just loaded good.dds, so there are image pointers that a
        // failure before any reading could leave behind.
        EXPECT_EQ(reader.Load(folder.File("missing.dds")), dds_result::cannot_open);
        EXPECT_TRUE(reader.images.empty()) << "a failed load leaves nothing pointing at old bytes";
    }

    TEST(DdsReader, ARefusedTextureIsNamedWithItsReasonInWords)
    {
        serial_test::temp_folder folder;
        serial_test::WriteText(folder.File("empty.dds"), "");
        serial_test::WriteText(folder.File("short.dds"), "DDS 0123456789");
        serial_test::WriteText(folder.File("locked.dds"), "DDS ");
        std::filesystem::permissions(folder.File("locked.dds"), std::filesystem::perms::none);
        // A link to itself needs no existing target to be created, but resolving it never ends, so
        // the system gives up with its own error for too many links.
        std::filesystem::create_symlink(folder.File("loop.dds"), folder.File("loop.dds"));
        // Begins with a complete, valid 4 x 4 file, so that only the length can be the reason for
        // refusal. 1 << 40 is the 1099511627776 in the expected message; the limit there,
        // 268435456, is 256 MiB.
        Sparse(folder.File("huge.dds"), BlockFile(block_format::bc1, 4, 4, 1), std::uintmax_t{1} << 40);

        const struct
        {
            std::string file;
            const char* said;
            // False for a case that does not fail in the same way when the tests run as root.
            bool binds_root;
        } cases[] = {
            {"missing.dds", "the file cannot be opened: No such file or directory", true},
            {"locked.dds", "the file cannot be opened: Permission denied", false},
            {"loop.dds", "the file cannot be opened: Too many levels of symbolic links", true},
            {"", "the file cannot be opened: it is not a regular file", true},
            {"empty.dds", "the file cannot be read: it is empty", true},
            {"short.dds", "the file is too short for its header", true},
            {"huge.dds", "the file is too large: it is 1099511627776 bytes long, more than the 268435456 allowed", true},
        };
        for (const auto& c : cases)
        {
            if (!c.binds_root && ::geteuid() == 0) continue; // permissions do not bind root
            // Created anew for each case, so a message logged for one file cannot satisfy the
            // check for another.
            serial_test::log_capture log;
            // The empty name stands for the folder itself.
            const std::string path = c.file.empty() ? folder.path.string() : folder.File(c.file);
            EXPECT_EQ(LoadDDSTexture(path, {}), 0u);
            EXPECT_NE(log.Text().find("\"" + path + "\" is not loaded: " + c.said), std::string::npos) << log.Text();
            EXPECT_EQ(log.Text().find("code"), std::string::npos) << log.Text();
        }
    }

    // What a texture made from a file takes, counted from its header alone before its images
    // are read: here, with no software rasteriser to expand them, levels as the file holds them
    // (the expanded count is checked against GL in texture_manager_window_test.cpp).
    TEST(DdsReader, HeldBytesCountTheFirstElementsLevelsFromTheHeader)
    {
        serial_test::temp_folder folder;
        // Passes the file's own length as the size, so the file is written whole and without a
        // hole.
        const auto write = [&](const std::string& name, const bytes& file) { return Sparse(folder.File(name), file, file.size()); };
        dds_description bgra;
        bgra.width = bgra.height = 8;
        bgra.format = {pf_rgb | pf_alpha, 0, 32, {0xFF0000, 0xFF00, 0xFF, 0xFF000000}};
        dds_description cube;
        cube.caps2 = caps2_all_faces;
        dds_description bc3_big = Square(4096, 13);
        bc3_big.format.four_cc = FourCc("DXT5");
        // Blocks of every level of a 4096 x 4096 image: 1024^2 + 512^2 + ... + 1 + 1 + 1.
        constexpr std::uint64_t blocks_4096 = 1398103;

        const struct
        {
            const char* file;
            std::string path;
            // How many such textures the count is for: the sky-box case loads one face and expects
            // six times its 32 + 8 bytes. The cube file has six faces but asks for 1, and so
            // expects the 8 bytes of one face.
            std::uint32_t layers;
            std::uint64_t expected;
        } cases[] = {
            {"BC1 8 x 8 with two levels: half a byte a pixel", write("bc1.dds", BlockFile(block_format::bc1, 8, 8, 2)), 1, 32 + 8},
            {"BC3 8 x 8 with two levels: a byte a pixel", write("bc3.dds", BlockFile(block_format::bc3, 8, 8, 2)), 1, 64 + 16},
            {"BC1 in an extension header", write("dx10.dds", BlockFile(block_format::bc1, 8, 8, 1, {}, dxgi::bc1_unorm)), 1, 32},
            {"B8G8R8A8 8 x 8: four bytes a pixel", write("bgra.dds", WithData(bgra, 256)), 1, 256},
            {"a cube file: its first face only", write("cube.dds", WithData(cube, 48)), 1, 8},
            {"a sky-box face, for six", write("face.dds", BlockFile(block_format::bc1, 8, 8, 2)), 6, 6 * (32 + 8)},
            {"BC1 4096 x 4096 with every level", Sparse(folder.File("big1.dds"), DdsHeader(Square(4096, 13)), 128 + 8 * blocks_4096), 1,
             8 * blocks_4096},
            {"BC3 4096 x 4096 with every level", Sparse(folder.File("big3.dds"), DdsHeader(bc3_big), 128 + 16 * blocks_4096), 1,
             16 * blocks_4096},
        };
        for (const auto& c : cases)
        {
            std::uint64_t held = 0;
            dds_reader reader;
            // Load calls this once the header is parsed and before the images are read. A returned
            // text refuses the load and becomes `read_error`, which gives the test a look at the
            // header alone: `held` is set, yet `bytes` must be empty afterwards. It also lets the
            // 4096 x 4096 files be counted without reading their megabytes.
            const dds_result result = reader.Load(c.path, [&](const dds_reader& header) {
                held = assets::HeldTextureBytes(header, c.layers);
                return std::string("counted");
            });
            EXPECT_EQ(result, dds_result::refused) << c.file;
            EXPECT_EQ(reader.read_error, "counted") << c.file;
            EXPECT_TRUE(reader.bytes.empty()) << c.file;
            EXPECT_EQ(held, c.expected) << c.file;
        }
    }

    // How much the resident memory of a child process grows while it loads `path`; the load's
    // result is checked in the child, and a wrong one reported as growth past any bound.
    std::size_t GrowthWhileLoading(const std::string& path, dds_result expected, const dds_reader::header_check& check = {})
    {
        // The value the lambda returns becomes the child's exit code, the only way its verdict
        // gets back here: changes it makes to variables stay in the child.
        const platform_test::child_outcome outcome = platform_test::RunInChild([&] {
            dds_reader reader;
            return reader.Load(path, check) == expected ? 0 : 1;
        });
        // Whole MiB, rounded down, so growth of 15.9 MiB counts as 15 and passes a bound of 16,
        // while 16.0 fails. The 255 marks a wrong result and works only while callers compare with
        // a smaller bound.
        return outcome.exit_code == 0 ? static_cast<std::size_t>(outcome.growth_kib / 1024) : 255;
    }

    // The header is read and checked first: a file that is no DDS file, or whose images would
    // run past its end, is refused without its body being read, and bytes after the last image
    // are never read.
    TEST(DdsReader, LoadReadsTheBodyOnlyOnceTheHeaderHolds)
    {
        serial_test::temp_folder folder;
        // 200 MiB stays below the 256 MiB limit on file size, so these files are judged by their
        // headers and not refused for their length.
        constexpr std::uintmax_t large = std::uintmax_t{200} << 20;
        bytes other_magic = DdsHeader({});
        other_magic[0] = 'X';
        bytes wrong_header_size = DdsHeader({});
        wrong_header_size[4] = 123;
        const struct
        {
            const char* file;
            std::string path;
            dds_result expected;
        } cases[] = {
            {"another magic", Sparse(folder.File("magic.dds"), other_magic, large), dds_result::not_dds},
            {"a wrong header size", Sparse(folder.File("header.dds"), wrong_header_size, large), dds_result::bad_header},
            // 16384 x 16384 BC1 takes 128 MiB, more than the file holds.
            {"images past the end", Sparse(folder.File("past.dds"), DdsHeader(Square(16384, 1)), std::uintmax_t{100} << 20),
             dds_result::malformed},
            {"one small image and a long tail", Sparse(folder.File("tail.dds"), BlockFile(block_format::bc1, 4, 4, 1), large),
             dds_result::loaded},
        };
        // Leaves room for ordinary allocations but is far less than any of the bodies, which are
        // 100 MiB or more, so reading one whole cannot go unnoticed.
        constexpr std::size_t allowed_mib = 16;
        for (const auto& c : cases) EXPECT_LT(GrowthWhileLoading(c.path, c.expected), allowed_mib) << c.file;

        // A file whose images would fit, refused by its caller from the header: 200 MiB of
        // images are not read.
        const std::string whole = Sparse(folder.File("whole.dds"), DdsHeader(Square(16384, 1)), 128 + (std::uintmax_t{16384} * 16384) / 2);
        // A text refuses the file and an empty string lets the load go on. The width of 16384 is
        // over 8192, so the load stops although the file does hold its 16384 * 16384 / 2 bytes,
        // 128 MiB, of BC1 data.
        const auto refuse = [](const dds_reader& header) { return header.width > 8192 ? std::string("too wide") : std::string(); };
        EXPECT_LT(GrowthWhileLoading(whole, dds_result::refused, refuse), allowed_mib);

        dds_reader reader;
        ASSERT_EQ(reader.Load(folder.File("tail.dds")), dds_result::loaded);
        // The tail is left out of the array too: it ends with the single 8-byte block after the
        // header.
        EXPECT_EQ(reader.bytes.size(), 128u + 8u);
    }

    // A loader that uses only the first image of a texture array or cube map reads only that:
    // 23 layers of 2048 x 2048 BC1 took 64 MiB to read for the 2.7 MiB the texture holds.
    TEST(DdsReader, ReadingTheFirstElementOnlyLeavesTheOtherLayersAndFacesUnread)
    {
        serial_test::temp_folder folder;
        // Every level of a 2048 x 2048 BC1 image.
        std::uint64_t element = 0;
        // Twelve levels, from 2048 down to 1; halving 1 gives 0 and ends the loop. That is 349527
        // blocks of 8 bytes, or 2796216 bytes, with the levels of 4, 2 and 1 taking one block
        // each.
        for (std::uint32_t edge = 2048; edge >= 1; edge /= 2) element += BlockLevelBytes(edge, edge, 8);
        // `elements` is what the file has room for, apart from the count its header states, so
        // that the last case below can claim 23 layers and hold 22. The description is a copy, so
        // setting its size and levels leaves the caller's untouched.
        const auto sparse = [&](const std::string& name, dds_description d, std::uint64_t elements) {
            d.width = d.height = 2048;
            d.mip_count = 12;
            const bytes head = DdsHeader(d);
            return Sparse(folder.File(name), head, head.size() + elements * element);
        };
        dds_description legacy_cube;
        legacy_cube.caps2 = caps2_all_faces;
        const struct
        {
            const char* file;
            std::string path;
            std::uint32_t array_size;
            std::size_t header_bytes;
        } cases[] = {
            {"an array of 23 layers", sparse("array.dds", Dx10({71, 3, 0, 23}), 23), 23, 148},
            {"a cube map in an extension header", sparse("cube10.dds", Dx10({71, 3, 0x4, 1}), 6), 6, 148},
            {"a cube map in a legacy header", sparse("cube.dds", legacy_cube, 6), 6, 128},
        };
        for (const auto& c : cases)
        {
            const platform_test::child_outcome outcome = platform_test::RunInChild([&] {
                dds_reader reader;
                if (reader.Load(c.path, {}, dds_read_scope::first_element) != dds_result::loaded) return 1;
                // Only the 12 levels of the first element are listed, but `array_size` still gives
                // the count for the whole file, so a caller must not use it to index `images`
                // after such a load.
                if (reader.images.size() != 12 || reader.array_size != c.array_size) return 2;
                return reader.bytes.size() == c.header_bytes + element ? 0 : 3;
            });
            EXPECT_EQ(outcome.exit_code, 0) << c.file << " (1: not loaded, 2: not the first element's levels, 3: not its bytes)";
            // 8 MiB lies between the 2.7 MiB of one element and the 16 MiB of the smallest whole
            // file here, a cube of six, so reading all the elements would exceed it.
            EXPECT_LT(outcome.growth_kib, 8L << 10) << c.file << ": kilobytes read";
        }

        // The other elements are not read, but a file too short to hold them is still refused.
        const std::string cut = sparse("cut.dds", Dx10({71, 3, 0, 23}), 22);
        dds_reader reader;
        EXPECT_EQ(reader.Load(cut, {}, dds_read_scope::first_element), dds_result::malformed);
    }

    TEST(DdsReader, MovedReaderKeepsItsImagesValid)
    {
        dds_reader reader;
        ASSERT_EQ(Parse(reader, BlockFile(block_format::bc1, 8, 8, 2)), dds_result::loaded);
        const dds_reader moved = std::move(reader);
        // The second level starts at 128 + 32 = 160. The image pointers survive because moving a
        // std::vector hands over its buffer; anything that gave `bytes` a new buffer would have to
        // set them again.
        EXPECT_EQ(moved.images[1].data, moved.bytes.data() + 160);
    }

    // The expected number is the DXGI format, with 0 where the legacy description has no match.
    struct format_case
    {
        pixel_format format;
        std::uint32_t dxgi;
    };

    TEST(DdsReader, LegacyPixelFormats)
    {
        // Each entry gives flags, code, bit count and the red, green, blue and alpha masks. Codes
        // such as 36 or 113 are plain numbers and not four letters. DXT3 and DXT4 both give 74.
        // DX10 gives 0 because the format then stands in the extension header, which this function
        // is not given. For 8-bit alpha the masks do not count: {1, 2, 3, 4} still gives 65.
        const format_case cases[] = {
            {{pf_rgb, 0, 16, {0x7C00, 0x3E0, 0x1F, 0x8000}}, 86},
            {{pf_rgb, 0, 16, {0xF800, 0x7E0, 0x1F, 0}}, 85},
            {{pf_rgb, 0, 16, {0xF00, 0xF0, 0xF, 0xF000}}, 115},
            {{pf_rgb, 0, 32, {0xFF, 0xFF00, 0xFF0000, 0xFF000000}}, 28},
            {{pf_rgb, 0, 32, {0xFF0000, 0xFF00, 0xFF, 0xFF000000}}, 87},
            {{pf_rgb, 0, 32, {0xFF0000, 0xFF00, 0xFF, 0}}, 88},
            {{pf_rgb, 0, 32, {0xFFFFFFFF, 0, 0, 0}}, 41},
            {{pf_rgb, 0, 32, {0xFFFF, 0xFFFF0000, 0, 0}}, 35},
            {{pf_rgb, 0, 24, {0xFF0000, 0xFF00, 0xFF, 0}}, 0},
            {{pf_luminance, 0, 8, {0xFF, 0, 0, 0}}, 61},
            {{pf_luminance, 0, 8, {0xFF, 0xFF00, 0, 0}}, 49},
            {{pf_luminance, 0, 16, {0xFFFF, 0, 0, 0}}, 56},
            {{pf_luminance, 0, 16, {0xFF, 0xFF00, 0, 0}}, 49},
            {{pf_alpha, 0, 8, {1, 2, 3, 4}}, 65},
            {{pf_alpha, 0, 16, {}}, 0},
            {{pf_signed, 0, 16, {0xFF, 0xFF00, 0, 0}}, 51},
            {{pf_signed, 0, 32, {0xFF, 0xFF00, 0xFF0000, 0xFF000000}}, 31},
            {{pf_signed, 0, 32, {0xFFFF, 0xFFFF0000, 0, 0}}, 37},
            {{pf_four_cc, FourCc("DXT1")}, 71},
            {{pf_four_cc, FourCc("DXT3")}, 74},
            {{pf_four_cc, FourCc("DXT4")}, 74},
            {{pf_four_cc, FourCc("DXT5")}, 77},
            {{pf_four_cc, FourCc("ATI1")}, 80},
            {{pf_four_cc, FourCc("BC4U")}, 80},
            {{pf_four_cc, FourCc("BC4S")}, 81},
            {{pf_four_cc, FourCc("ATI2")}, 83},
            {{pf_four_cc, FourCc("BC5U")}, 83},
            {{pf_four_cc, FourCc("BC5S")}, 84},
            {{pf_four_cc, FourCc("RGBG")}, 68},
            {{pf_four_cc, FourCc("GRGB")}, 69},
            {{pf_four_cc, FourCc("YUY2")}, 107},
            {{pf_four_cc, 36}, 11},
            {{pf_four_cc, 110}, 13},
            {{pf_four_cc, 111}, 54},
            {{pf_four_cc, 112}, 34},
            {{pf_four_cc, 113}, 10},
            {{pf_four_cc, 114}, 41},
            {{pf_four_cc, 115}, 16},
            {{pf_four_cc, 116}, 2},
            {{pf_four_cc, FourCc("DX10")}, 0},
            // An earlier flag whose masks match nothing leaves the code to decide.
            {{pf_rgb | pf_four_cc, FourCc("DXT5"), 24, {1, 2, 3, 4}}, 77},
            // With the signed flag the code is never looked at.
            {{pf_signed | pf_four_cc, FourCc("DXT1"), 8, {}}, 0},
            // The first flag that matches wins.
            {{pf_rgb | pf_four_cc, FourCc("DXT1"), 32, {0xFF0000, 0xFF00, 0xFF, 0}}, 88},
        };
        for (const format_case& c : cases)
        {
            // The leading 32 is the structure's own size, the same value DdsHeader writes in front
            // of the flags.
            const dds_pixel_format pf{32, c.format.flags, c.format.four_cc, c.format.bit_count,
                                      c.format.masks[0], c.format.masks[1], c.format.masks[2], c.format.masks[3]};
            EXPECT_EQ(dds_reader::FormatFromPixelFormat(pf), c.dxgi) << "flags 0x" << std::hex << c.format.flags << " code 0x" << c.format.four_cc;
        }
    }

    TEST(DdsReader, BitsPerPixel)
    {
        // Block formats give their average: 8 bytes for 16 pixels is 4 bits for format 71, and 16
        // bytes is 8 bits for 77. Numbers without a known format, such as 0, 116 and 0xFFFFFFFF,
        // give 0, so a caller has to check before dividing by the result.
        const std::pair<std::uint32_t, std::uint32_t> cases[] = {
            {0, 0},   {2, 128}, {6, 96},  {10, 64}, {20, 64}, {28, 32}, {41, 32}, {49, 16}, {61, 8},  {65, 8},
            {66, 1},  {67, 32}, {68, 32}, {71, 4},  {74, 8},  {77, 8},  {80, 4},  {83, 8},  {85, 16}, {87, 32},
            {95, 8},  {98, 8},  {100, 32}, {102, 64}, {103, 12}, {104, 24}, {107, 32}, {108, 64}, {110, 12}, {113, 8},
            {114, 16}, {115, 16}, {116, 0}, {0xFFFFFFFF, 0},
        };
        for (const auto& [format, bits] : cases) EXPECT_EQ(dds_reader::BitsPerPixel(format), bits) << format;
    }

    TEST(DdsReader, RowPitchAndSliceSize)
    {
        struct size_case
        {
            std::uint32_t format, width, height, row_pitch, slice_size;
        };
        // Sizes round up to whole units. Format 71 at 5 x 9 is 2 x 3 blocks: 16 bytes a row, 48 in
        // all. Formats 68, 107 and 108 store pixels in pairs, so a width of 3 takes two pairs.
        // Format 66 packs 9 pixels of one bit into 2 bytes. Formats 103 and 104 add half as many
        // rows again: 4 rows of 4 bytes become 6, so 24. A size of 0 x 0 gives 0, not the one
        // block that 2 x 2 takes.
        const size_case cases[] = {
            {71, 2, 2, 8, 8},       {71, 0, 0, 0, 0},        {71, 5, 9, 16, 48},      {77, 5, 5, 32, 64},
            {80, 4, 4, 8, 8},       {83, 1, 1, 16, 16},      {98, 8, 4, 32, 32},      {87, 3, 2, 12, 24},
            {68, 3, 2, 8, 16},      {107, 4, 1, 8, 8},       {108, 3, 1, 16, 16},     {103, 4, 4, 4, 24},
            {104, 3, 2, 8, 24},     {66, 9, 1, 2, 2},        {2, 2, 2, 32, 64},       {85, 3, 3, 6, 18},
        };
        for (const size_case& c : cases)
        {
            // Start at 1 so that the 0 x 0 case shows the results really being written.
            std::uint32_t row = 1, slice = 1;
            EXPECT_TRUE(dds_reader::ImageSize(c.format, c.width, c.height, row, slice));
            EXPECT_EQ(row, c.row_pitch) << c.format << " " << c.width << "x" << c.height;
            EXPECT_EQ(slice, c.slice_size) << c.format << " " << c.width << "x" << c.height;
        }
        std::uint32_t row = 0, slice = 0;
        // 16 bytes for each of 2^32 - 1 pixels does not fit a 32-bit row pitch.
        EXPECT_FALSE(dds_reader::ImageSize(2, 0xFFFFFFFF, 1, row, slice));
        // Here rounding up to blocks would already wrap in 32 bits: 0xFFFFFFFF + 3 becomes 2,
        // which looks like a tiny image. Counted wider it is 2^30 blocks, a row of 2^33 bytes, and
        // must be refused.
        EXPECT_FALSE(dds_reader::ImageSize(71, 0xFFFFFFFF, 0xFFFFFFFF, row, slice));
    }
}
