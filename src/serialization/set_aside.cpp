#include "serialization/set_aside.h"

#include "serialization/content_print.h"
#include "serialization/file_ops.h"

#include <fmt/format.h>

#include <cerrno>
#include <cstring>

namespace corvane::serial
{
    namespace
    {
        std::string SetAsideName(const std::string& path, std::string_view suffix, int number)
        {
            std::string name = path;
            name += suffix;
            if (number > 1) name += "." + std::to_string(number);
            return name;
        }
    }

    set_aside_result SetAside(const std::string& path, std::string_view suffix)
    {
        for (int number = 1; number <= max_set_aside_names; ++number)
        {
            const std::string name = SetAsideName(path, suffix, number);
            if (SameContents(path, name))
            {
                if (FileOps().Unlink(path.c_str()) != 0) return {.error = std::strerror(errno)};
                SyncFolderOf(path);
                return {.kept_as = name, .kept_before = true};
            }
            // A link never replaces a name that exists, where a rename would.
            if (FileOps().Link(path.c_str(), name.c_str()) != 0)
            {
                if (errno == EEXIST) continue;
                return {.error = std::strerror(errno)};
            }
            if (FileOps().Unlink(path.c_str()) != 0)
            {
                const int unlink_error = errno;
                FileOps().Unlink(name.c_str());
                return {.error = std::strerror(unlink_error)};
            }
            SyncFolderOf(path);
            return {.kept_as = name};
        }
        return {.error = fmt::format("the {} names it may be kept under are taken", max_set_aside_names)};
    }
}
