/*
 * Checks paths and their lengths on the text alone: the folder check strips the prefix and leaves
 * the rest to the name-by-name check.
 */
#include "platform/folder_path.h"

#include <fmt/format.h>

#include <algorithm>

namespace corvane::platform
{
    bool IsPathInsideFolder(std::string_view relative)
    {
        if (relative.empty() || relative.front() == '/' || relative.find('\\') != std::string_view::npos
            || relative.find('\0') != std::string_view::npos)
            return false;
        std::size_t start = 0;
        // Going on while start equals the size gives a trailing separator its empty name: "a/"
        // yields "a", then "" at 2, and is refused.
        while (start <= relative.size())
        {
            const std::size_t end = std::min(relative.find('/', start), relative.size());
            const std::string_view name = relative.substr(start, end - start);
            if (name.empty() || name == "." || name == "..") return false;
            start = end + 1;
        }
        return true;
    }

    bool IsPathUnderFolder(std::string_view path, std::string_view folder)
    {
        while (folder.size() > 1 && folder.back() == '/') folder.remove_suffix(1);
        // The separator test keeps "res" from matching "resources/a"; the length test comes first
        // so that its index is in range.
        if (folder.empty() || path.size() <= folder.size() || !path.starts_with(folder) || path[folder.size()] != '/') return false;
        return IsPathInsideFolder(path.substr(folder.size() + 1));
    }

    std::string PathLimitFault(std::string_view what, std::size_t bytes)
    {
        if (FitsPathLimit(bytes)) return {};
        return fmt::format("{} is {} bytes long, more than the {} a name or path may be", what, bytes, max_path_bytes);
    }
}
