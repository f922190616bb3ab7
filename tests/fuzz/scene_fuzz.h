#pragma once
#include <cstddef>
#include <cstdint>

namespace corvane::fuzz
{
    // Feeds one input to the scene, entity-info or prefab reader (the first byte chooses) and
    // reports whether the world stayed consistent. Shared by the fuzzer and the corpus replay test.
    bool FuzzSceneFiles(const std::uint8_t* data, std::size_t size);
}
