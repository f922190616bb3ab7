#pragma once
#include <string>

namespace corvane::serial
{
    // The file-system calls that saves, and the recovery of saves a killed process left half
    // done, make. A test replaces them to make one fail or to stop the process between two of
    // them; each returns what the call it stands for returns (0, or -1 with errno set).
    struct file_ops
    {
        int (*Rename)(const char* from, const char* to);
        // A rename that fails with EEXIST where `to` exists, rather than replace it; EINVAL (or
        // ENOSYS) where the file system or kernel cannot rename so.
        int (*RenameNoReplace)(const char* from, const char* to);
        int (*Link)(const char* existing, const char* new_name);
        int (*Unlink)(const char* path);
        int (*Fsync)(int fd);
    };

    // The calls in use: the system's own unless a test replaced them.
    file_ops& FileOps();
    file_ops SystemFileOps();

    // Opens `path` for writing as a file made new by this call, never through a name or link
    // that exists. A stale one of that name is removed first, only when it is a regular file or
    // a link (never followed): callers pass only names of their own side files. -1 with errno
    // set when it cannot (a folder or anything else by that name is left alone).
    int CreateFresh(const std::string& path);

    // Syncs the folder that holds `path`, so that renames and removals in it survive a crash.
    bool SyncFolderOf(const std::string& path);
}
