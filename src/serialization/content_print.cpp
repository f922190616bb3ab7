/*
 * Reduces file contents to a size and a running checksum, and compares files either with such a
 * print or byte for byte. Reading goes through one fixed-size buffer per file, so memory use does
 * not grow with the file. Cheap tests on identity and size come before contents are read, and a
 * failed open or a short read gives false.
 */
#include "serialization/content_print.h"

#include "platform/regular_file.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include <sys/stat.h>
#include <unistd.h>

namespace corvane::serial
{
    namespace
    {
        constexpr std::size_t print_chunk = 65536;
        constexpr bool refuse_link = false;

        // Adds the next `count` bytes of `file` to `print`; false when the file ends first.
        bool AddBytes(platform::regular_file& file, std::uint64_t count, content_print& print)
        {
            const auto chunk = std::make_unique<char[]>(print_chunk);
            for (std::uint64_t done = 0; done < count;)
            {
                // The last chunk may be short: 150000 bytes are read as 65536, 65536 and 18928.
                const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(print_chunk, count - done));
                if (!file.ReadExactly(chunk.get(), want)) return false;
                print.Add(chunk.get(), want);
                done += want;
            }
            return true;
        }
    }

    void content_print::Add(const char* bytes, std::size_t count) noexcept
    {
        // Both fields carry over between calls, so the way the bytes are split into chunks does
        // not change the print.
        size += count;
        for (std::size_t i = 0; i < count; ++i)
        {
            // Through a signed char, a byte of 0x80 or more would sign-extend and flip the upper
            // bits of the checksum too.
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

    bool ReadPrint(const std::string& path, content_print& print)
    {
        platform::regular_file file(path, refuse_link);
        // Filled separately so that the caller's print keeps its value when reading fails.
        content_print read;
        if (!file.IsOpen() || !AddBytes(file, file.Size(), read)) return false;
        print = read;
        return true;
    }

    bool HoldsPrint(const std::string& path, const content_print& print)
    {
        platform::regular_file file(path, refuse_link);
        if (!file.IsOpen() || file.Size() != print.size) return false;
        content_print read;
        if (!AddBytes(file, print.size, read)) return false;
        char extra = 0;
        // One more read must report end of file: 1 means the file holds more than its size said,
        // -1 is an error, and both give false.
        return ::read(file.Descriptor(), &extra, 1) == 0 && read == print;
    }

    bool SameContents(const std::string& first, const std::string& second)
    {
        struct stat a{};
        struct stat b{};
        if (::lstat(first.c_str(), &a) != 0 || ::lstat(second.c_str(), &b) != 0) return false;
        // Device and inode together identify a file, so hard links to one file match without being
        // read.
        if (a.st_dev == b.st_dev && a.st_ino == b.st_ino) return true;
        platform::regular_file one(first, refuse_link);
        platform::regular_file other(second, refuse_link);
        if (!one.IsOpen() || !other.IsOpen() || one.Size() != other.Size()) return false;
        const auto left = std::make_unique<char[]>(print_chunk);
        const auto right = std::make_unique<char[]>(print_chunk);
        for (std::uint64_t done = 0, size = one.Size(); done < size;)
        {
            const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(print_chunk, size - done));
            if (!one.ReadExactly(left.get(), want) || !other.ReadExactly(right.get(), want)) return false;
            if (std::memcmp(left.get(), right.get(), want) != 0) return false;
            done += want;
        }
        return true;
    }
}
