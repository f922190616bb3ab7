/*
 * Binds the replaceable table of file-system calls to the real ones and builds two helpers on it.
 * FileOps returns a reference to one shared table, so a replaced pointer takes effect for later
 * calls, including the Unlink and Fsync made by the helpers here.
 */
#include "serialization/file_ops.h"

#include <cerrno>
#include <cstdio>
#include <filesystem>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace corvane::serial
{
    file_ops SystemFileOps()
    {
        return {
            .Rename = [](const char* from, const char* to) { return std::rename(from, to); },
            .RenameNoReplace = [](const char* from, const char* to) { return ::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE); },
            .Link = [](const char* existing, const char* new_name) { return ::link(existing, new_name); },
            .Unlink = [](const char* path) { return ::unlink(path); },
            .Fsync = [](int fd) { return ::fsync(fd); },
        };
    }

    file_ops& FileOps()
    {
        static file_ops ops = SystemFileOps();
        return ops;
    }

    int CreateFresh(const std::string& path)
    {
        // O_EXCL makes the open fail when the name exists at all, even as a dangling link.
        const int flags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
        const int fd = ::open(path.c_str(), flags, 0666);
        if (fd >= 0 || errno != EEXIST) return fd;
        struct stat stale{};
        if (::lstat(path.c_str(), &stale) != 0) return -1;
        if (!S_ISREG(stale.st_mode) && !S_ISLNK(stale.st_mode))
        {
            errno = EEXIST;
            return -1;
        }
        // ENOENT means the stale file vanished by itself, which serves just as well.
        if (FileOps().Unlink(path.c_str()) != 0 && errno != ENOENT) return -1;
        // Still exclusive, so a file that appears under the name in between makes this fail
        // instead of being opened.
        return ::open(path.c_str(), flags, 0666);
    }

    bool SyncFolderOf(const std::string& path)
    {
        std::filesystem::path folder = std::filesystem::path(path).parent_path();
        // A bare name such as "a.json" has an empty parent path, which open would refuse.
        if (folder.empty()) folder = ".";
        const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0) return false;
        const bool synced = FileOps().Fsync(fd) == 0;
        ::close(fd);
        return synced;
    }
}
