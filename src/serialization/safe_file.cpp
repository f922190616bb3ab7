#include "serialization/safe_file.h"
#include "serialization/logger.h"

#include <atomic>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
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
            static std::atomic<unsigned> counter = 0;
            for (int attempt = 0; attempt < temp_name_attempts; ++attempt)
            {
                temp_path = target + "." + std::to_string(::getpid()) + "." + std::to_string(counter++) + ".tmp";
                const int fd = ::open(temp_path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
                if (fd >= 0 || errno != EEXIST) return fd;
            }
            errno = EEXIST;
            return -1;
        }
    }

    safe_file::safe_file(std::string target)
        : target_path(std::move(target))
        , buffer(std::make_unique<char[]>(buffer_size))
    {
        const int fd = CreateTemp(target_path, temp_path);
        if (fd < 0)
        {
            const int error = errno;
            Logger().error("Cannot save \"{}\": cannot create \"{}\": {}", target_path, temp_path, std::strerror(error));
            temp_path.clear();
            failed = true;
            return;
        }
        file = ::fdopen(fd, "wb");
        if (!file)
        {
            const int error = errno;
            Logger().error("Cannot save \"{}\": {}", target_path, std::strerror(error));
            ::close(fd);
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
        for (char c : bytes) Put(c);
    }

    void safe_file::Flush()
    {
        Drain();
    }

    void safe_file::Drain()
    {
        if (used == 0) return;
        if (!failed && file && std::fwrite(buffer.get(), 1, used, file) != used)
        {
            const int error = errno;
            Logger().error("Cannot save \"{}\": write failed: {}", target_path, std::strerror(error));
            failed = true;
        }
        used = 0;
    }

    bool safe_file::Finish()
    {
        if (closed) return !failed && !temp_path.empty();
        Drain();
        if (!file)
        {
            failed = true;
            return false;
        }
        if (!failed && (std::fflush(file) != 0 || ::fsync(::fileno(file)) != 0))
        {
            const int error = errno;
            Logger().error("Cannot save \"{}\": flush failed: {}", target_path, std::strerror(error));
            failed = true;
        }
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
        if (std::rename(temp_path.c_str(), target_path.c_str()) != 0)
        {
            const int error = errno;
            Logger().error("Cannot save \"{}\": rename failed: {}", target_path, std::strerror(error));
            failed = true;
            Discard();
            return false;
        }
        temp_path.clear();
        return true;
    }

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
            std::remove(temp_path.c_str());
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

    bool CommitTogether(safe_file& first, safe_file& second)
    {
        const bool first_written = first.Finish();
        const bool second_written = second.Finish();
        if (!first_written || !second_written)
        {
            first.Discard();
            second.Discard();
            return false;
        }
        if (!first.ReplaceTarget())
        {
            second.Discard();
            return false;
        }
        return second.ReplaceTarget();
    }
}
