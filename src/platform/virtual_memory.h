#pragma once
#include <cstddef>

// Reserve address space up front and commit it page by page, so pool columns
// grow in place without ever moving.
namespace corvane::platform
{
    constexpr std::size_t page_size = 4096;

    // Reserves `bytes` (rounded up to whole pages) with no access; null on failure.
    void* Reserve(std::size_t bytes) noexcept;
    // Makes the pages covering [address, address + bytes) readable and writable.
    bool Commit(void* address, std::size_t bytes) noexcept;
    // Returns the pages to the system; they read as zero if committed again.
    bool Decommit(void* address, std::size_t bytes) noexcept;
    // Releases a whole reservation made by Reserve.
    void Release(void* address, std::size_t bytes) noexcept;

    constexpr std::size_t RoundUpToPages(std::size_t bytes) noexcept
    {
        return (bytes + page_size - 1) / page_size * page_size;
    }
}
