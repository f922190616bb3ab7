/*
 * Moves bytes from a memory buffer through stdio into a temporary file, which Commit completes
 * with Finish and puts in place with ReplaceTarget. Errors are logged where they occur and set
 * `failed`, which is not reset, so later steps skip their work and Commit ends in Discard. A
 * non-empty temp_path means that this object still has a temporary file to remove; it is cleared
 * once the file is renamed, removed or could not be created.
 */
#include "serialization/safe_file.h"

#include "serialization/file_ops.h"
#include "serialization/logger.h"

#include <atomic>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace corvane::serial
{
    namespace
    {
        // Two saves of the same target can overlap (editor and play-mode snapshot), so every
        // temporary name is new; a name that exists already is never reused or truncated.
        constexpr int temp_name_attempts = 100;

        int CreateTemp(const std::string& target, std::string& temp_path)
        {
            for (int attempt = 0; attempt < temp_name_attempts; ++attempt)
            {
                temp_path = side_file::PathFor(target, side_file::temp);
                // O_EXCL makes the open fail with EEXIST if the name is taken, and only that error
                // is worth another name; others go back at once with errno set for the caller's
                // message.
                const int fd = ::open(temp_path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
                if (fd >= 0 || errno != EEXIST) return fd;
            }
            errno = EEXIST;
            return -1;
        }

        // A file nobody may write is one the user protected, even from a process (root) that
        // could write it all the same.
        bool IsWriteProtected(const std::string& path, const struct stat& status)
        {
            // Mode 0444 has no write bit and counts as protected here; 0644 has one, so access()
            // decides for this user.
            if ((status.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) return true;
            return ::access(path.c_str(), W_OK) != 0 && (errno == EACCES || errno == EPERM || errno == EROFS);
        }
    }

    namespace side_file
    {
        std::string PathFor(const std::string& target, std::string_view suffix)
        {
            static std::atomic<unsigned> counter = 0;
            // For target "a.json", process 42 and counter 0 the temporary name is
            // "a.json.42.0.tmp". The counter is atomic, so threads saving at once get different
            // names.
            return target + "." + std::to_string(::getpid()) + "." + std::to_string(counter++) + std::string(suffix);
        }
    }

    safe_file::safe_file(std::string target, std::span<const std::string> saved_with)
        : target_path(std::move(target))
        , buffer(std::make_unique<char[]>(buffer_size))
    {
        // Recovery may replace or remove the target, so it runs before stat looks at the file's
        // existence and permissions.
        RecoverInterruptedSaves(target_path, saved_with);
        struct stat existing{};
        const bool replaces = ::stat(target_path.c_str(), &existing) == 0;
        if (replaces && IsWriteProtected(target_path, existing))
        {
            Logger().error("Cannot save \"{}\": the file is write-protected; it is kept as it is", target_path);
            failed = true;
            return;
        }
        const int fd = CreateTemp(target_path, temp_path);
        if (fd < 0)
        {
            // Kept before logging, which may itself change errno.
            const int error = errno;
            Logger().error("Cannot save \"{}\": cannot create \"{}\": {}", target_path, temp_path, std::strerror(error));
            // No file was created under this name, and after EEXIST it belongs to someone else, so
            // Discard must not unlink it.
            temp_path.clear();
            failed = true;
            return;
        }
        // The new file takes the old one's place, and with it its permissions.
        if (replaces) ::fchmod(fd, existing.st_mode & 07777);
        file = ::fdopen(fd, "wb");
        if (!file)
        {
            const int error = errno;
            Logger().error("Cannot save \"{}\": {}", target_path, std::strerror(error));
            ::close(fd);
            // No stream took over the descriptor, so it was closed by hand; Discard then removes
            // the empty temporary file.
            failed = true;
            Discard();
        }
    }

    safe_file::~safe_file()
    {
        Discard();
    }

    void safe_file::Write(std::string_view bytes)
    {
        // Put drains the buffer whenever it is full, so `bytes` may be longer than buffer_size.
        for (char c : bytes) Put(c);
    }

    // Hands the bytes to stdio only; syncing to disk waits for Finish.
    void safe_file::Flush()
    {
        Drain();
    }

    void safe_file::Drain()
    {
        if (used == 0) return;
        written.Add(buffer.get(), used);
        if (!failed && file && std::fwrite(buffer.get(), 1, used, file) != used)
        {
            const int error = errno;
            Logger().error("Cannot save \"{}\": write failed: {}", target_path, std::strerror(error));
            failed = true;
        }
        // Emptied after a failure too, so a writer can go on calling Put without overrunning the
        // buffer; those bytes are dropped.
        used = 0;
    }

    bool safe_file::Finish()
    {
        // A repeated call reports the earlier result, but gives false once the temporary file has
        // been renamed or removed.
        if (closed) return !failed && !temp_path.empty();
        Drain();
        if (!file)
        {
            failed = true;
            return false;
        }
        // fflush must come first: Fsync reaches only what stdio has already passed to the system.
        if (!failed && (std::fflush(file) != 0 || FileOps().Fsync(::fileno(file)) != 0))
        {
            const int error = errno;
            Logger().error("Cannot save \"{}\": flush failed: {}", target_path, std::strerror(error));
            failed = true;
        }
        // fclose stands first in the condition so that the stream is released even after an
        // earlier failure; `!failed` only prevents a second message.
        if (std::fclose(file) != 0 && !failed)
        {
            const int error = errno;
            Logger().error("Cannot save \"{}\": close failed: {}", target_path, std::strerror(error));
            failed = true;
        }
        file = nullptr;
        closed = true;
        return !failed;
    }

    bool safe_file::ReplaceTarget()
    {
        if (FileOps().Rename(temp_path.c_str(), target_path.c_str()) != 0)
        {
            const int error = errno;
            Logger().error("Cannot save \"{}\": rename failed: {}", target_path, std::strerror(error));
            failed = true;
            Discard();
            return false;
        }
        // The name no longer exists after the rename; clearing it leaves the destructor's Discard
        // nothing to unlink.
        temp_path.clear();
        // The rename is only durable once the folder is.
        SyncFolderOf(target_path);
        return true;
    }

    // Can be called repeatedly: each resource is given up once and its member reset.
    void safe_file::Discard()
    {
        if (file)
        {
            std::fclose(file);
            file = nullptr;
        }
        closed = true;
        if (!temp_path.empty())
        {
            FileOps().Unlink(temp_path.c_str());
            temp_path.clear();
        }
    }

    bool safe_file::Commit()
    {
        if (!Finish())
        {
            Discard();
            return false;
        }
        return ReplaceTarget();
    }
}
