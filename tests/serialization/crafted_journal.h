#pragma once
#include "temp_folder.h"

#include "serialization/content_print.h"

#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

// Save journals and markers written by hand, as whoever hands over a level folder could.
namespace serial_test
{
    // A process that has ended: its saves are the ones recovery carries on.
    inline long DeadPid()
    {
        const pid_t child = ::fork();
        if (child == 0) ::_exit(0);
        int status = 0;
        ::waitpid(child, &status, 0);
        return static_cast<long>(child);
    }

    // A process that runs until dropped: a save of its own stands for one still in progress.
    // (The test program's parent will not do: in a process namespace of its own it has no pid.)
    class running_process
    {
    public:
        running_process() : m_pid(::fork())
        {
            if (m_pid == 0)
                for (;;) ::pause();
        }
        ~running_process()
        {
            if (m_pid <= 0) return;
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
        }
        running_process(const running_process&) = delete;
        running_process& operator=(const running_process&) = delete;

        long Pid() const noexcept { return static_cast<long>(m_pid); }

    private:
        pid_t m_pid;
    };

    // "{pid}", "{other}" and "{outside}" in a crafted text stand for the saving process (ended),
    // another process (running, so nothing of it is swept) and the absolute path of the folder
    // beside the level.
    struct placeholders
    {
        std::string pid;
        std::string other;
        std::string outside;

        std::string operator()(std::string text) const
        {
            for (const auto& [key, value] : {std::pair<std::string, std::string>{"{pid}", pid}, {"{other}", other}, {"{outside}", outside}})
                for (std::size_t at = text.find(key); at != std::string::npos; at = text.find(key, at + value.size()))
                    text.replace(at, key.size(), value);
            return text;
        }
    };

    struct crafted_entry
    {
        std::string temp;
        std::string target;
        std::string backup;
        std::string written = {}; // the new file's contents, whose size and checksum are recorded
    };

    inline std::string PathLine(const std::string& path)
    {
        return std::to_string(path.size()) + ":" + path + "\n";
    }

    inline std::string PrintLine(const std::string& contents)
    {
        const corvane::serial::content_print print = corvane::serial::PrintOf(contents);
        char checksum[17];
        std::snprintf(checksum, sizeof checksum, "%016llx", static_cast<unsigned long long>(print.checksum));
        return std::to_string(print.size) + " " + checksum + "\n";
    }

    inline std::string JournalText(bool forward, const std::vector<crafted_entry>& entries, const std::vector<std::string>& markers)
    {
        std::string text = "corvane commit journal 2\n";
        text += forward ? "forward\n" : "back\n";
        text += std::to_string(entries.size()) + "\n";
        for (const crafted_entry& entry : entries)
            text += PathLine(entry.temp) + PathLine(entry.target) + PathLine(entry.backup) + PrintLine(entry.written);
        text += std::to_string(markers.size()) + "\n";
        for (const std::string& marker : markers) text += PathLine(marker);
        return text;
    }

    // Every file, folder and link under `root` with what it holds (a file over 4 KB, such as a
    // huge sparse one, by its size), to tell that recovery changed nothing there.
    inline std::map<std::string, std::string> TreeSnapshot(const std::filesystem::path& root)
    {
        std::map<std::string, std::string> tree;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(root))
        {
            const std::string name = std::filesystem::relative(entry.path(), root).string();
            if (entry.is_symlink())
                tree[name] = "link to " + std::filesystem::read_symlink(entry.path()).string();
            else if (entry.is_directory())
                tree[name] = "folder";
            else
                tree[name] = entry.file_size() > 4096 ? std::to_string(entry.file_size()) + " bytes" : ReadText(entry.path().string());
        }
        return tree;
    }

    inline std::string MarkerText(const std::string& journal)
    {
        return "marker\n" + PathLine(journal);
    }
}
