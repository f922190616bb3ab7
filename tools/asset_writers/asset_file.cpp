/*
 * Saves a file: the byte overload hands its data to the text overload, which makes the folder,
 * writes and commits.
 */
#include "asset_file.h"

#include "serialization/safe_file.h"

#include <spdlog/spdlog.h>

#include <system_error>

namespace corvane::authoring
{
    bool SaveFile(const std::filesystem::path& path, std::string_view text)
    {
        // Stays clear when the path has no folder part, so a bare file name passes the check
        // below.
        std::error_code error;
        if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), error);
        if (error)
        {
            spdlog::error("Cannot create the folder of \"{}\": {}", path.string(), error.message());
            return false;
        }
        serial::safe_file file(path.string());
        file.Write(text);
        return file.Commit();
    }

    bool SaveFile(const std::filesystem::path& path, std::span<const u8> bytes)
    {
        return SaveFile(path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    }
}
