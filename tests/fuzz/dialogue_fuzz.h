#pragma once
#include <cstddef>
#include <cstdint>

namespace corvane::fuzz
{
    // Feeds one input to the dialogue reader, plays the lines it gave through a dialogue box,
    // and reports whether the reader kept its promises and the box came back to hidden.
    // Shared by the fuzzer and the corpus replay test.
    bool FuzzDialogueFile(const std::uint8_t* data, std::size_t size);
}
