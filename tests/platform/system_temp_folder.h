#pragma once
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <system_error>

namespace platform_test
{
    // While it lives, the system's temporary folder (TMPDIR) is a fresh folder of its own, which
    // the processes the test starts inherit: what the test makes and sweeps there is its alone.
    class system_temp_folder
    {
    public:
        system_temp_folder()
        {
            if (const char* previous = ::getenv("TMPDIR")) m_previous = previous;
            std::string pattern = (std::filesystem::temp_directory_path() / "corvane_system_temp_XXXXXX").string();
            if (::mkdtemp(pattern.data())) m_path = pattern;
            ::setenv("TMPDIR", m_path.c_str(), 1);
        }
        ~system_temp_folder()
        {
            if (m_previous)
                ::setenv("TMPDIR", m_previous->c_str(), 1);
            else
                ::unsetenv("TMPDIR");
            std::error_code ignored;
            std::filesystem::remove_all(m_path, ignored);
        }
        system_temp_folder(const system_temp_folder&) = delete;
        system_temp_folder& operator=(const system_temp_folder&) = delete;

        const std::filesystem::path& Path() const noexcept { return m_path; }

    private:
        std::filesystem::path m_path;
        std::optional<std::string> m_previous;
    };

    // A process of its own that runs `start` (which gives a path: a folder it made and holds)
    // and then waits to be killed; the path comes back through a pipe. Killed when dropped.
    class waiting_process
    {
    public:
        explicit waiting_process(const std::function<std::string()>& start)
        {
            int ends[2];
            if (::pipe(ends) != 0) return;
            m_pid = ::fork();
            if (m_pid == 0)
            {
                ::close(ends[0]);
                const std::string said = start() + '\n';
                if (::write(ends[1], said.data(), said.size()) != static_cast<ssize_t>(said.size())) ::_exit(1);
                for (;;) ::pause();
            }
            ::close(ends[1]);
            std::string said;
            char c = 0;
            while (m_pid > 0 && ::read(ends[0], &c, 1) == 1 && c != '\n') said += c;
            ::close(ends[0]);
            m_said = said;
        }
        ~waiting_process() { Kill(); }
        waiting_process(const waiting_process&) = delete;
        waiting_process& operator=(const waiting_process&) = delete;

        const std::string& Said() const noexcept { return m_said; }

        // Ends it with SIGKILL, as kill -9 or a watchdog would: nothing of its own shut-down runs.
        void Kill()
        {
            if (m_pid <= 0) return;
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
            m_pid = -1;
        }

    private:
        pid_t m_pid = -1;
        std::string m_said;
    };
}
