/*
 * Runs a program given by path, gathers both of its output streams through one pipe, logs them
 * line by line and reports success only for a normal exit with status 0. The calling thread is
 * blocked throughout. The parent must close its write end before reading, or the read would never
 * meet the end of the output. It must also read before waiting, or a child facing a full pipe
 * would never exit.
 */
#include "scripting/rebuild_script.h"

#include "scripting/script_log.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <spawn.h>
#include <string_view>
#include <sys/wait.h>
#include <unistd.h>

// POSIX leaves this declaration to the program; passing it on gives the child the engine's own
// environment.
extern char** environ;

namespace corvane::mono
{
    namespace
    {
        // Everything the program prints to either stream, in the order it printed it.
        std::string ReadAll(int fd)
        {
            std::string output;
            char buffer[4096];
            for (;;)
            {
                // A chunk may end in the middle of a line, so splitting waits until all is read.
                // Zero means that every write end is closed; an interrupted read is retried, and
                // another error keeps what was gathered so far.
                const ssize_t got = ::read(fd, buffer, sizeof buffer);
                if (got > 0)
                    output.append(buffer, static_cast<std::size_t>(got));
                else if (got == 0 || errno != EINTR)
                    break;
            }
            return output;
        }

        // Line by line: every line of the log is one line of text, and the compiler's messages
        // stay readable as it wrote them.
        void LogOutput(spdlog::level::level_enum level, std::string_view output)
        {
            while (!output.empty())
            {
                // Without a newline find gives npos, which min cuts to the size, so an
                // unterminated last line is logged too. For "a\r\nb", end is 2, "a" is logged and
                // 3 characters go; then end is 1, "b" is logged and min(2, 1) empties the view.
                const std::size_t end = std::min(output.find('\n'), output.size());
                std::string_view line = output.substr(0, end);
                if (line.ends_with('\r')) line.remove_suffix(1);
                Logger().log(level, "Script rebuild output: {}", line);
                output.remove_prefix(std::min(end + 1, output.size()));
            }
        }

        // Gives the raw wait status, to be read with WIFEXITED and its relatives, or -1 when
        // waiting fails. A retry follows only an interrupted wait.
        int WaitFor(pid_t child)
        {
            int status = 0;
            while (::waitpid(child, &status, 0) < 0)
                if (errno != EINTR) return -1;
            return status;
        }
    }

    bool RunRebuildScript(const std::string& path)
    {
        if (path.find('/') == std::string::npos)
        {
            // A bare name would be searched for; only an explicit path is run.
            Logger().error("Script rebuild refused: \"{}\" is not a path", path);
            return false;
        }

        int pipe_ends[2];
        if (::pipe(pipe_ends) != 0)
        {
            Logger().error("Script rebuild failed: no pipe for its output ({})", std::strerror(errno));
            return false;
        }

        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // The child performs these actions in the order added. The write end must be copied onto
        // both streams before it is closed, or there would be nothing left to copy.
        posix_spawn_file_actions_addclose(&actions, pipe_ends[0]);
        posix_spawn_file_actions_adddup2(&actions, pipe_ends[1], STDOUT_FILENO);
        posix_spawn_file_actions_adddup2(&actions, pipe_ends[1], STDERR_FILENO);
        posix_spawn_file_actions_addclose(&actions, pipe_ends[1]);

        // argv takes non-const pointers, so the path is copied; the program receives no further
        // arguments.
        std::string program = path;
        char* argv[] = {program.data(), nullptr};
        pid_t child = 0;
        // The error number is returned, not left in errno, hence strerror(spawned) below.
        const int spawned = ::posix_spawn(&child, program.c_str(), &actions, nullptr, argv, environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(pipe_ends[1]);

        if (spawned != 0)
        {
            ::close(pipe_ends[0]);
            Logger().error("Script rebuild failed: \"{}\" could not be started ({})", path, std::strerror(spawned));
            return false;
        }

        const std::string output = ReadAll(pipe_ends[0]);
        ::close(pipe_ends[0]);
        const int status = WaitFor(child);

        // The sign is tested first because -1 is no wait status for the macros to take apart.
        const bool succeeded = status >= 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
        LogOutput(succeeded ? spdlog::level::info : spdlog::level::err, output);
        if (!succeeded)
        {
            if (status >= 0 && WIFEXITED(status))
                Logger().error("Script rebuild failed: \"{}\" exited with status {}", path, WEXITSTATUS(status));
            else if (status >= 0 && WIFSIGNALED(status))
                Logger().error("Script rebuild failed: \"{}\" was ended by signal {}", path, WTERMSIG(status));
            else
                Logger().error("Script rebuild failed: \"{}\" could not be waited for", path);
        }
        return succeeded;
    }
}
