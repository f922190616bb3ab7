#pragma once
#include "ecs/types.h"

#include <string>
#include <vector>

namespace corvane::assets
{
    enum class file_read
    {
        done,
        cannot_open, // missing, not a regular file, or not readable
        empty_or_failed,
    };

    // Reads a whole file into `bytes` with one read; `bytes` is empty unless the read is done.
    // `reason`, when given, receives why the file could not be opened or read.
    file_read ReadFileBytes(const std::string& path, std::vector<u8>& bytes, std::string* reason = nullptr);
}
