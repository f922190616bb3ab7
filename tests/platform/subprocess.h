#pragma once
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace platform_test
{
    // What a started program's standard streams are.
    enum class streams
    {
        // Output and error gathered into one text.
        gathered,
        // Output into a pipe nobody reads, closed before it starts (a log viewer that has quit);
        // only the error stream is gathered.
        output_unread,
        // Input, output and error not open at all, as some launchers leave them; nothing gathered.
        none_open,
    };

    // A program started with its own working directory and environment changes.
    class subprocess
    {
    public:
        // `set_variables` are "NAME=value" texts.
        subprocess(const std::filesystem::path& program, const std::filesystem::path& working_directory,
                   const std::vector<std::string>& unset_variables = {}, const std::vector<std::string>& set_variables = {},
                   streams standard = streams::gathered)
        {
            int pipe_ends[2];
            if (::pipe(pipe_ends) != 0) return;
            m_pid = ::fork();
            if (m_pid == 0)
            {
                int closed_ends[2];
                if (standard == streams::output_unread && ::pipe(closed_ends) == 0)
                {
                    ::close(closed_ends[0]);
                    ::dup2(closed_ends[1], STDOUT_FILENO);
                    ::close(closed_ends[1]);
                }
                else
                    ::dup2(pipe_ends[1], STDOUT_FILENO);
                ::dup2(pipe_ends[1], STDERR_FILENO);
                ::close(pipe_ends[0]);
                ::close(pipe_ends[1]);
                if (standard == streams::none_open)
                    for (const int stream : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) ::close(stream);
                for (const auto& name : unset_variables) ::unsetenv(name.c_str());
                for (const auto& setting : set_variables)
                {
                    const std::size_t equals = setting.find('=');
                    ::setenv(setting.substr(0, equals).c_str(), equals == std::string::npos ? "" : setting.c_str() + equals + 1, 1);
                }
                if (::chdir(working_directory.c_str()) != 0) ::_exit(126);
                const std::string path = program.string();
                ::execl(path.c_str(), path.c_str(), static_cast<char*>(nullptr));
                ::_exit(127);
            }
            ::close(pipe_ends[1]);
            m_output = pipe_ends[0];
            ::fcntl(m_output, F_SETFL, O_NONBLOCK);
        }

        ~subprocess()
        {
            if (m_pid > 0 && !m_exit_code)
            {
                ::kill(m_pid, SIGKILL);
                ::waitpid(m_pid, nullptr, 0);
            }
            if (m_output >= 0) ::close(m_output);
        }

        subprocess(const subprocess&) = delete;
        subprocess& operator=(const subprocess&) = delete;

        pid_t Pid() const noexcept { return m_pid; }

        // The exit code, or none when the program is still running after `timeout` (or was
        // ended by a signal).
        std::optional<int> Wait(std::chrono::milliseconds timeout)
        {
            const auto deadline = std::chrono::steady_clock::now() + timeout;
            while (!m_exit_code && m_pid > 0)
            {
                Drain();
                int status = 0;
                const pid_t done = ::waitpid(m_pid, &status, WNOHANG);
                if (done == m_pid)
                {
                    Drain();
                    if (WIFEXITED(status)) m_exit_code = WEXITSTATUS(status);
                    else m_exit_code = -1;
                    break;
                }
                if (std::chrono::steady_clock::now() > deadline) return std::nullopt;
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
            return m_exit_code;
        }

        const std::string& Output()
        {
            Drain();
            return m_text;
        }

    private:
        void Drain()
        {
            char buffer[4096];
            for (;;)
            {
                const ssize_t got = m_output >= 0 ? ::read(m_output, buffer, sizeof buffer) : -1;
                if (got <= 0) return;
                m_text.append(buffer, static_cast<std::size_t>(got));
            }
        }

        pid_t m_pid = -1;
        int m_output = -1;
        std::string m_text;
        std::optional<int> m_exit_code;
    };

    // The folder this test program runs from, where the engine's program is built too.
    inline std::filesystem::path ProgramFolder()
    {
        return std::filesystem::read_symlink("/proc/self/exe").parent_path();
    }
}
