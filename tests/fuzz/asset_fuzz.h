#pragma once
#include <cstddef>
#include <cstdint>

namespace corvane::fuzz
{
    // Each feeds one input to a binary asset parser and reports whether what it made holds
    // together (a refused input always does). Shared by the fuzzers and the corpus replay test.
    bool FuzzModelFile(const std::uint8_t* data, std::size_t size);
    bool FuzzDdsFile(const std::uint8_t* data, std::size_t size);
    bool FuzzGlyphTable(const std::uint8_t* data, std::size_t size);
}
