#pragma once
#include "serialization/file_ops.h"

#include <csignal>

// Counts the file calls of a save and kills the process at the chosen one, so every step of
// the commit is a point of death in turn. For a child process: the test program itself would die.
namespace serial_test::kill_at
{
    inline int calls_left = 0;

    inline void Tick()
    {
        if (calls_left-- == 0) ::raise(SIGKILL);
    }

    inline corvane::serial::file_ops Counting()
    {
        using corvane::serial::SystemFileOps;
        return {
            .Rename = [](const char* from, const char* to) { Tick(); return SystemFileOps().Rename(from, to); },
            .RenameNoReplace = [](const char* from, const char* to) { Tick(); return SystemFileOps().RenameNoReplace(from, to); },
            .Link = [](const char* existing, const char* name) { Tick(); return SystemFileOps().Link(existing, name); },
            .Unlink = [](const char* path) { Tick(); return SystemFileOps().Unlink(path); },
            .Fsync = [](int fd) { Tick(); return SystemFileOps().Fsync(fd); },
        };
    }
}
