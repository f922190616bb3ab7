#include "assets/file_bytes.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace corvane::assets
{
    namespace
    {
        struct descriptor
        {
            int fd;
            ~descriptor()
            {
                if (fd >= 0) ::close(fd);
            }
        };
    }

    file_read ReadFileBytes(const std::string& path, std::vector<u8>& bytes)
    {
        bytes.clear();
        const descriptor file{::open(path.c_str(), O_RDONLY | O_CLOEXEC)};
        struct stat status{};
        // A folder opens for reading on Linux but is no file to read.
        if (file.fd < 0 || ::fstat(file.fd, &status) != 0 || !S_ISREG(status.st_mode)) return file_read::cannot_open;
        if (status.st_size <= 0) return file_read::empty_or_failed;

        bytes.resize(static_cast<std::size_t>(status.st_size));
        std::size_t done = 0;
        while (done < bytes.size())
        {
            const ssize_t got = ::read(file.fd, bytes.data() + done, bytes.size() - done);
            if (got < 0 && errno == EINTR) continue;
            // A file that shrank while being read is as unusable as one that failed.
            if (got <= 0)
            {
                bytes.clear();
                return file_read::empty_or_failed;
            }
            done += static_cast<std::size_t>(got);
        }
        return file_read::done;
    }
}
