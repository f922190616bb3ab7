#pragma once
#include <climits>
#include <cstddef>
#include <string_view>

namespace corvane::platform
{
    // A relative path that stays below its folder: no root, no "..", no "." and no empty name
    // (so no doubled or trailing separator), no backslash and no null character. Checked on the
    // text alone, so a ".." that only a symbolic link would make harmless is refused all the same.
    bool IsPathInsideFolder(std::string_view relative);

    // A path written as `folder`, a separator and a path inside it as above: how files a data
    // file names are kept inside the resources folder ("../../resources/textures/a.dds" under
    // "../../resources"). The folder is compared as written, so a path reaching it another way
    // (absolute where the folder is relative, or through "..") is refused.
    bool IsPathUnderFolder(std::string_view path, std::string_view folder);

    // The longest path the system takes (its limit counts the closing NUL). A longer name in a
    // data file names no file at all and is refused where it is read, before it is kept or quoted.
    constexpr std::size_t max_path_bytes = PATH_MAX - 1;
}
