#include "bc_decode.h"
#include "byte_reader.h"
#include "dds_writer.h"

#include "assets/dds_reader.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace
{
    using namespace corvane::authoring;
    namespace fs = std::filesystem;

    // ImageMagick's own convert; a machine may have something else under that name.
    const char* const convert = "/usr/bin/convert";

    bool HaveImageMagick()
    {
        if (!fs::exists(convert)) return false;
        FILE* pipe = ::popen((std::string(convert) + " -version 2>/dev/null").c_str(), "r");
        if (!pipe) return false;
        char line[256] = {};
        const bool found = std::fgets(line, sizeof line, pipe) && std::string(line).find("ImageMagick") != std::string::npos;
        ::pclose(pipe);
        return found;
    }

    struct other_tool_case
    {
        const char* picture; // ImageMagick writes DXT1 for an opaque picture whatever it is asked
        const char* compression;
        const char* four_cc;
        dds_format format;
        u32 dxgi_format;
    };

    class DDSFromImageMagick : public ::testing::TestWithParam<other_tool_case>
    {
    };

    // A file another tool wrote, with its own header habits (its name in the reserved words,
    // its own flags), loads like ours, top row first: a vertical gradient from red to blue
    // shows red in its first block.
    TEST_P(DDSFromImageMagick, LoadsWithEveryLevel)
    {
        if (!HaveImageMagick()) GTEST_SKIP() << "ImageMagick is not installed (scripts/install-deps installs it)";
        const other_tool_case& c = GetParam();
        const fs::path path = fs::temp_directory_path() / ("corvane_im_" + std::to_string(::getpid()) + "_" + c.compression + ".dds");
        const std::string command = std::string(convert) + " -size 64x32 " + c.picture + " -define dds:compression=" + c.compression +
                                    " -define dds:mipmaps=6 '" + path.string() + "'";
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
        std::ifstream file(path, std::ios::binary);
        const std::vector<u8> bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
        fs::remove(path);

        const checks::byte_reader in{bytes};
        ASSERT_GT(bytes.size(), 128u);
        EXPECT_EQ(in.Text(84, 4), c.four_cc);

        // The engine's reader takes it as it takes ours: 2-D, every level in place.
        corvane::dds_reader reader;
        ASSERT_EQ(reader.Parse(bytes), corvane::dds_result::loaded);
        EXPECT_EQ(reader.format, c.dxgi_format);
        EXPECT_EQ(reader.dimension, corvane::dds_reader::dimension_2d);
        EXPECT_EQ(reader.width, 64u);
        EXPECT_EQ(reader.height, 32u);
        EXPECT_EQ(reader.mip_count, 7u);
        ASSERT_EQ(reader.images.size(), 7u);
        EXPECT_EQ(reader.images.back().width, 1u);
        EXPECT_EQ(reader.images.back().data + reader.images.back().slice_size, reader.bytes.data() + reader.bytes.size());

        const u8* first = reader.images[0].data + (c.format == dds_format::bc3 ? 8 : 0);
        const glm::ivec4 top_left = checks::DecodeColourBlock(first)[0];
        EXPECT_GT(top_left.r, 200);
        EXPECT_LT(top_left.b, 60);
    }

    INSTANTIATE_TEST_SUITE_P(Compressions, DDSFromImageMagick,
                             ::testing::Values(other_tool_case{"gradient:red-blue", "dxt1", "DXT1", dds_format::bc1, corvane::dxgi::bc1_unorm},
                                               other_tool_case{"'gradient:rgba(255,0,0,1)-rgba(0,0,255,0.2)'", "dxt5", "DXT5", dds_format::bc3, corvane::dxgi::bc3_unorm}),
                             [](const auto& info) { return std::string(info.param.four_cc); });
}
