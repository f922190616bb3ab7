#include "serialization/content_print.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace corvane::serial
{
    namespace
    {
        constexpr std::size_t print_chunk = 65536;

        // A regular file opened without following a link and without waiting on a pipe.
        class unlinked_regular_file
        {
        public:
            explicit unlinked_regular_file(const std::string& path)
            {
                m_fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
                if (m_fd >= 0 && (::fstat(m_fd, &m_status) != 0 || !S_ISREG(m_status.st_mode)))
                {
                    ::close(m_fd);
                    m_fd = -1;
                }
            }
            ~unlinked_regular_file()
            {
                if (m_fd >= 0) ::close(m_fd);
            }
            unlinked_regular_file(const unlinked_regular_file&) = delete;
            unlinked_regular_file& operator=(const unlinked_regular_file&) = delete;

            bool IsOpen() const noexcept { return m_fd >= 0; }
            const struct stat& Status() const noexcept { return m_status; }

            // Up to `count` bytes; 0 at the end, -1 on failure.
            ssize_t Read(char* target, std::size_t count)
            {
                for (;;)
                {
                    const ssize_t got = ::read(m_fd, target, count);
                    if (got >= 0 || errno != EINTR) return got;
                }
            }

        private:
            int m_fd = -1;
            struct stat m_status{};
        };

        // Fills `count` bytes unless the file ends or fails first.
        bool ReadFull(unlinked_regular_file& file, char* target, std::size_t count)
        {
            for (std::size_t done = 0; done < count;)
            {
                const ssize_t got = file.Read(target + done, count - done);
                if (got <= 0) return false;
                done += static_cast<std::size_t>(got);
            }
            return true;
        }
    }

    void content_print::Add(const char* bytes, std::size_t count) noexcept
    {
        size += count;
        for (std::size_t i = 0; i < count; ++i)
        {
            checksum ^= static_cast<unsigned char>(bytes[i]);
            checksum *= 0x100000001b3ull;
        }
    }

    content_print PrintOf(std::string_view bytes)
    {
        content_print print;
        print.Add(bytes);
        return print;
    }

    bool HoldsPrint(const std::string& path, const content_print& print)
    {
        unlinked_regular_file file(path);
        if (!file.IsOpen() || static_cast<std::uint64_t>(file.Status().st_size) != print.size) return false;
        const auto chunk = std::make_unique<char[]>(print_chunk);
        content_print read;
        while (read.size < print.size)
        {
            const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(print_chunk, print.size - read.size));
            if (!ReadFull(file, chunk.get(), want)) return false;
            read.Add(chunk.get(), want);
        }
        char extra = 0;
        return file.Read(&extra, 1) == 0 && read == print;
    }

    bool SameContents(const std::string& first, const std::string& second)
    {
        struct stat a{};
        struct stat b{};
        if (::lstat(first.c_str(), &a) != 0 || ::lstat(second.c_str(), &b) != 0) return false;
        if (a.st_dev == b.st_dev && a.st_ino == b.st_ino) return true;
        unlinked_regular_file one(first);
        unlinked_regular_file other(second);
        if (!one.IsOpen() || !other.IsOpen() || one.Status().st_size != other.Status().st_size) return false;
        const auto left = std::make_unique<char[]>(print_chunk);
        const auto right = std::make_unique<char[]>(print_chunk);
        for (std::uint64_t done = 0, size = static_cast<std::uint64_t>(one.Status().st_size); done < size;)
        {
            const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(print_chunk, size - done));
            if (!ReadFull(one, left.get(), want) || !ReadFull(other, right.get(), want)) return false;
            if (std::memcmp(left.get(), right.get(), want) != 0) return false;
            done += want;
        }
        return true;
    }
}
