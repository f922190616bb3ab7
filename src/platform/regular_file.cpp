/*
 * Opens a file, judges it through its descriptor and reads it whole into memory under a size
 * limit. The constructor either keeps a descriptor or leaves an error text, so callers test IsOpen
 * before they read. ReadWholeFile trusts the size taken at opening and allocates once, while
 * ReadToEnd ignores that size and counts what arrives.
 */
#include "platform/regular_file.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace corvane::platform
{
    regular_file::regular_file(const std::string& path, bool follow_link)
    {
        // c_str() ends at the first NUL, so a path of "a", NUL, "b" would otherwise open "a".
        if (path.find('\0') != std::string::npos)
        {
            m_error = "the path holds a NUL character";
            return;
        }
        const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | (follow_link ? 0 : O_NOFOLLOW));
        struct stat status{};
        if (fd < 0 || ::fstat(fd, &status) != 0)
        {
            // Taken before the close, which may overwrite errno.
            m_error = std::strerror(errno);
            if (fd >= 0) ::close(fd);
            return;
        }
        // The open descriptor is judged, not the path, so a file swapped in under the name
        // afterwards changes nothing.
        if (!S_ISREG(status.st_mode))
        {
            m_error = "it is not a regular file";
            ::close(fd);
            return;
        }
        // Reads of a regular file never wait anyway; blocking mode keeps them whole.
        if (const int flags = ::fcntl(fd, F_GETFL); flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
        // Set only after every check has passed; the refusals above close the descriptor
        // themselves and leave -1 for the destructor.
        m_fd = fd;
        m_size = static_cast<std::size_t>(status.st_size);
    }

    regular_file::~regular_file()
    {
        if (m_fd >= 0) ::close(m_fd);
    }

    bool regular_file::ReadExactly(void* target, std::size_t count)
    {
        auto* bytes = static_cast<char*>(target);
        for (std::size_t done = 0; done < count;)
        {
            // A read may give less than asked: with 10 wanted and 4 got, the next asks for 6 at
            // offset 4. A count of 0 never gets here and succeeds.
            const ssize_t got = ::read(m_fd, bytes + done, count - done);
            if (got < 0 && errno == EINTR) continue;
            if (got < 0)
            {
                m_error = std::strerror(errno);
                return false;
            }
            if (got == 0)
            {
                m_error = "it ended early (it shrank while being read)";
                return false;
            }
            done += static_cast<std::size_t>(got);
        }
        return true;
    }

    std::string SizeFault(std::size_t size, std::size_t limit)
    {
        if (size <= limit) return {};
        return "it is " + std::to_string(size) + " bytes long, more than the " + std::to_string(limit) + " allowed";
    }

    std::string ReadWholeFile(const std::string& path, std::string& contents, std::size_t limit)
    {
        contents.clear();
        regular_file file(path);
        if (!file.IsOpen()) return file.Error();
        if (std::string fault = SizeFault(file.Size(), limit); !fault.empty()) return fault;
        contents.resize(file.Size());
        if (!file.ReadExactly(contents.data(), contents.size()))
        {
            contents.clear();
            return file.Error();
        }
        return {};
    }

    std::string ReadToEnd(const std::string& path, std::string& contents, std::size_t limit)
    {
        contents.clear();
        regular_file file(path);
        if (!file.IsOpen()) return file.Error();
        char buffer[16384];
        for (;;)
        {
            const ssize_t got = ::read(file.Descriptor(), buffer, sizeof buffer);
            if (got < 0 && errno == EINTR) continue;
            if (got < 0)
            {
                contents.clear();
                return std::strerror(errno);
            }
            if (got == 0) return {};
            // Tested before appending, so contents never outgrows the limit: at a limit of 20000,
            // 16384 bytes held and 4000 more make 20384, which is refused. Exactly 20000 passes.
            if (contents.size() + static_cast<std::size_t>(got) > limit)
            {
                contents.clear();
                return "it is longer than " + std::to_string(limit) + " bytes";
            }
            contents.append(buffer, static_cast<std::size_t>(got));
        }
    }
}
