#pragma once
#include <cstddef>
#include <cstdint>

namespace corvane::fuzz
{
    // Feeds one input to the sound bank reader and reports whether every event it kept keeps
    // the reader's promises. Shared by the fuzzer and the corpus replay test.
    bool FuzzBankManifest(const std::uint8_t* data, std::size_t size);
}
