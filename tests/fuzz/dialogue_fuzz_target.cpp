#include "fuzz/dialogue_fuzz.h"

#include <spdlog/spdlog.h>

#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // Refusals are the expected outcome for almost every input; logging them only slows the run.
    spdlog::set_level(spdlog::level::off);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (!corvane::fuzz::FuzzDialogueFile(data, size)) std::abort();
    return 0;
}
