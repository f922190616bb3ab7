#include "serialization/file_ops.h"

#include <cstdio>
#include <filesystem>

#include <fcntl.h>
#include <unistd.h>

namespace corvane::serial
{
    file_ops SystemFileOps()
    {
        return {
            .Rename = [](const char* from, const char* to) { return std::rename(from, to); },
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

    bool SyncFolderOf(const std::string& path)
    {
        std::filesystem::path folder = std::filesystem::path(path).parent_path();
        if (folder.empty()) folder = ".";
        const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0) return false;
        const bool synced = FileOps().Fsync(fd) == 0;
        ::close(fd);
        return synced;
    }
}
