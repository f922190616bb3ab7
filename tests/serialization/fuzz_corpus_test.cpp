#include "fuzz/scene_fuzz.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

namespace
{
    // Every input the fuzzer was seeded with, or has found and had fixed, keeps the world sound.
    TEST(FuzzCorpus, EveryInputLeavesTheWorldConsistent)
    {
        const std::filesystem::path corpus = std::filesystem::path(CORVANE_SOURCE_DIR) / "tests/fuzz/corpus";
        std::size_t replayed = 0;
        for (const auto& entry : std::filesystem::directory_iterator(corpus))
        {
            std::ifstream file(entry.path(), std::ios::binary);
            const std::vector<std::uint8_t> input{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
            EXPECT_TRUE(corvane::fuzz::FuzzSceneFiles(input.data(), input.size())) << entry.path().filename();
            ++replayed;
        }
        EXPECT_GT(replayed, 0u);
    }
}
