#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace corvane::serial
{
    // A file's size and a checksum of its bytes: what a save journal records of each new file,
    // so that recovery replaces or removes a target only when it is the file the save wrote.
    struct content_print
    {
        std::uint64_t size = 0;
        std::uint64_t checksum = 0xcbf29ce484222325ull; // FNV-1a, 64 bits

        void Add(const char* bytes, std::size_t count) noexcept;
        void Add(std::string_view bytes) noexcept { Add(bytes.data(), bytes.size()); }

        bool operator==(const content_print&) const = default;
    };

    content_print PrintOf(std::string_view bytes);

    // The print of what the regular file `path` holds (a link is not followed); false when it
    // cannot be read to its end.
    bool ReadPrint(const std::string& path, content_print& print);

    // Whether `path` is itself a regular file (a link is not followed) with exactly that print.
    // It is read only when its size matches, so a crafted size costs nothing.
    bool HoldsPrint(const std::string& path, const content_print& print);

    // Whether two names hold the same contents: one file under both names, or two regular files
    // (neither a link) of equal bytes.
    bool SameContents(const std::string& first, const std::string& second);
}
