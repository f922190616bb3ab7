/*
 * Gives a test an empty directory of its own, deleted with its contents when the object goes, and
 * reads and writes whole files byte for byte.
 */
#pragma once
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace serial_test
{
    // A fresh folder per test, so tests running in parallel never share files.
    struct temp_folder
    {
        std::filesystem::path path;

        temp_folder()
        {
            std::string pattern = (std::filesystem::temp_directory_path() / "corvane_serial_XXXXXX").string();
            // mkdtemp writes the name it chose over the X characters in pattern, so path is taken
            // from there afterwards.
            if (::mkdtemp(pattern.data())) path = pattern;
        }
        ~temp_folder()
        {
            std::error_code ignored;
            // A folder without owner rights could not be listed or emptied, so they are given back
            // first. The error codes keep the destructor from throwing.
            std::filesystem::permissions(path, std::filesystem::perms::owner_all, ignored);
            std::filesystem::remove_all(path, ignored);
        }

        std::string File(const std::string& name) const { return (path / name).string(); }

        std::vector<std::string> Entries() const
        {
            std::vector<std::string> names;
            for (const auto& entry : std::filesystem::directory_iterator(path))
                names.push_back(entry.path().filename().string());
            // A directory iterator has no set order, and tests compare this list with a fixed one.
            std::sort(names.begin(), names.end());
            return names;
        }
    };

    inline std::string ReadText(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

    inline void WriteText(const std::string& path, const std::string& text)
    {
        std::ofstream(path, std::ios::binary) << text;
    }
}
