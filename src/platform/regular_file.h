#pragma once
#include <cstddef>
#include <string>

namespace corvane::platform
{
    // A file opened for reading only when it is a regular file. The open never waits: a named
    // pipe in a data file's place would otherwise hold the program until some writer came, and
    // a device or a folder is no file to read. Every loader opens its files through this, so a
    // refusal reads the same wherever it happens.
    class regular_file
    {
    public:
        // `follow_link` false refuses a symbolic link in the file's place rather than opening
        // what it leads to, for readers that must judge the name itself.
        explicit regular_file(const std::string& path, bool follow_link = true);
        ~regular_file();
        regular_file(const regular_file&) = delete;
        regular_file& operator=(const regular_file&) = delete;

        bool IsOpen() const noexcept { return m_fd >= 0; }
        // Why the file is not open ("it is not a regular file", or the system's reason), for a
        // message that names the file; empty when it is open.
        const std::string& Error() const noexcept { return m_error; }
        int Descriptor() const noexcept { return m_fd; }
        // The size it had when it was opened.
        std::size_t Size() const noexcept { return m_size; }

        // Reads exactly `count` bytes from where the last read ended; false (with Error() set)
        // when the file fails or ends first.
        bool ReadExactly(void* target, std::size_t count);

    private:
        int m_fd = -1;
        std::size_t m_size = 0;
        std::string m_error;
    };

    // Why a file of `size` bytes is refused by a reader that takes at most `limit`, or empty when
    // it fits. Readers check this before they allocate anything for the file, so a huge (or
    // sparse) file in a data file's place is refused by name instead of ending the program.
    std::string SizeFault(std::size_t size, std::size_t limit);

    // The whole contents of a regular file of at most `limit` bytes into `contents`; the reason
    // it could not be read (a longer file is refused before any of it is read), or empty when
    // it was.
    std::string ReadWholeFile(const std::string& path, std::string& contents, std::size_t limit);

    // The same for a file whose size is known only once it has been read to its end (the
    // kernel's files under /proc say 0); at most `limit` bytes, or the reason is that it is longer.
    std::string ReadToEnd(const std::string& path, std::string& contents, std::size_t limit);
}
