#pragma once
#include <climits>
#include <cstddef>
#include <string>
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

    // The one check of that limit, for a name or path of `bytes` bytes.
    constexpr bool FitsPathLimit(std::size_t bytes) noexcept { return bytes <= max_path_bytes; }

    // Why a name or path of `bytes` bytes is refused, in the one wording every reader gives,
    // after what the reader calls it (`what`: "its name", "\"File\""): "its name is 5000 bytes
    // long, more than the 4095 a name or path may be". Empty when it fits.
    std::string PathLimitFault(std::string_view what, std::size_t bytes);
}
