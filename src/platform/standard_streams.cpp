#include "platform/standard_streams.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <initializer_list>

namespace corvane::platform
{
    void OpenClosedStandardStreams() noexcept
    {
        for (const int stream : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO})
        {
            if (::fcntl(stream, F_GETFD) != -1 || errno != EBADF) continue;
            const int null = ::open("/dev/null", stream == STDIN_FILENO ? O_RDONLY : O_WRONLY);
            // The lowest free number is this one when those below it are open, as they are by now.
            if (null >= 0 && null != stream)
            {
                ::dup2(null, stream);
                ::close(null);
            }
        }
    }
}
