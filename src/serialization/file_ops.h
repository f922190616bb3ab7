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
        int (*Link)(const char* existing, const char* new_name);
        int (*Unlink)(const char* path);
        int (*Fsync)(int fd);
    };

    // The calls in use: the system's own unless a test replaced them.
    file_ops& FileOps();
    file_ops SystemFileOps();

    // Syncs the folder that holds `path`, so that renames and removals in it survive a crash.
    bool SyncFolderOf(const std::string& path);
}
