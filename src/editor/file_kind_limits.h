#pragma once
#include <cstddef>
#include <filesystem>

namespace corvane::editor
{
    // The longest file the engine reads as the kind `file`'s extension names (".dds", ".json",
    // ".ogg" and the rest): a longer one would only be refused where it is used. Files of a kind
    // the engine never reads (pictures, notes) may be as long as its largest texture or model.
    std::size_t LargestReadable(const std::filesystem::path& file);
}
