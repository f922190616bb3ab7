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

        // Moves `from` to `to` unless `to` exists: 0, or the errno why not (EEXIST when it does).
        // The one step leaves no moment at which a file another writer renames in at `from`
        // could be taken for this one and removed.
        int MoveToFreeName(const std::string& from, const std::string& to)
        {
            if (FileOps().RenameNoReplace(from.c_str(), to.c_str()) == 0) return 0;
            if (errno != EINVAL && errno != ENOSYS) return errno;
            // This file system cannot rename without replacing. A plain rename would write over
            // whatever lies at `to` (a file kept there before); a link never replaces a name, so
            // the file is linked under its new name, then unlinked from its old. A file renamed in
            // at `from` between the two is lost: a window only such a file system leaves open.
            if (FileOps().Link(from.c_str(), to.c_str()) != 0) return errno;
            if (FileOps().Unlink(from.c_str()) != 0)
            {
                const int unlink_error = errno;
                FileOps().Unlink(to.c_str());
                return unlink_error;
            }
            return 0;
        }
    }

    set_aside_result SetAside(const std::string& path, std::string_view suffix)
    {
        for (int number = 1; number <= max_set_aside_names; ++number)
        {
            const std::string name = SetAsideName(path, suffix, number);
            if (const int error = MoveToFreeName(path, name); error == EEXIST)
                continue;
            else if (error != 0)
                return {.error = std::strerror(error)};
            SyncFolderOf(path);
            // Judged once moved, so what is compared is the file that was moved: a copy kept
            // before under one of the names taken makes this one needless.
            for (int earlier = 1; earlier < number; ++earlier)
            {
                const std::string kept = SetAsideName(path, suffix, earlier);
                if (!SameContents(name, kept) || FileOps().Unlink(name.c_str()) != 0) continue;
                SyncFolderOf(path);
                return {.kept_as = kept, .kept_before = true};
            }
            return {.kept_as = name};
        }
        return {.error = fmt::format("the {} names it may be kept under are taken", max_set_aside_names)};
    }
}
