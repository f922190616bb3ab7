/*
 * Replays the stored fuzzing inputs as an ordinary test: each corpus folder is paired with the
 * fuzz function for its format, and each file in it is read whole and passed to that function.
 */
#include "fuzz/asset_fuzz.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

namespace
{
    struct corpus
    {
        const char* folder;
        bool (*fuzz)(const std::uint8_t*, std::size_t);
    };

    // Every input a fuzzer was seeded with, or has found and had fixed, parses into something
    // sound or is refused.
    TEST(AssetFuzzCorpus, EveryInputParsesSoundlyOrIsRefused)
    {
        const corpus corpora[] = {
            {"nui_corpus", corvane::fuzz::FuzzModelFile},
            {"dds_corpus", corvane::fuzz::FuzzDdsFile},
            {"glyph_corpus", corvane::fuzz::FuzzGlyphTable},
        };
        for (const corpus& c : corpora)
        {
            // The path starts at the source directory given by the build, so the working directory
            // does not matter.
            const std::filesystem::path folder = std::filesystem::path(CORVANE_SOURCE_DIR) / "tests/fuzz" / c.folder;
            std::size_t replayed = 0;
            for (const auto& entry : std::filesystem::directory_iterator(folder))
            {
                std::ifstream file(entry.path(), std::ios::binary);
                const std::vector<std::uint8_t> input{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
                // The file name is printed on failure, which identifies the input to replay.
                EXPECT_TRUE(c.fuzz(input.data(), input.size())) << c.folder << "/" << entry.path().filename().string();
                ++replayed;
            }
            // An empty folder would otherwise pass without testing anything.
            EXPECT_GT(replayed, 0u) << c.folder;
        }
    }
}
