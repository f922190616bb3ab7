#include "fuzz/dialogue_fuzz.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

namespace
{
    // Every input the dialogue fuzzer was seeded with, or has found and had fixed, is read
    // within the reader's promises and plays through a box to the end.
    TEST(DialogueFuzzCorpus, EveryInputIsReadAndPlayedThrough)
    {
        const std::filesystem::path corpus = std::filesystem::path(CORVANE_SOURCE_DIR) / "tests/fuzz/dialogue_corpus";
        std::size_t replayed = 0;
        for (const auto& entry : std::filesystem::directory_iterator(corpus))
        {
            std::ifstream file(entry.path(), std::ios::binary);
            const std::vector<std::uint8_t> input{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
            EXPECT_TRUE(corvane::fuzz::FuzzDialogueFile(input.data(), input.size())) << entry.path().filename();
            ++replayed;
        }
        EXPECT_GT(replayed, 0u);
    }
}
