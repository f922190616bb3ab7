#pragma once
#include "ecs/types.h"

#include <filesystem>
#include <span>
#include <string_view>

namespace corvane::authoring
{
    // Writes a whole file, creating its folder; the old file stays until the new one is
    // complete, so a failed run never leaves half an asset behind.
    bool SaveFile(const std::filesystem::path& path, std::span<const u8> bytes);
    bool SaveFile(const std::filesystem::path& path, std::string_view text);
}
