#include "platform/virtual_memory.h"

#include <sys/mman.h>

#include <cerrno>

namespace corvane::platform
{
    void* Reserve(std::size_t bytes) noexcept
    {
        if (bytes == 0) return nullptr;
        void* address = mmap(nullptr, RoundUpToPages(bytes), PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        return address == MAP_FAILED ? nullptr : address;
    }

    bool Commit(void* address, std::size_t bytes) noexcept
    {
        const std::size_t length = RoundUpToPages(bytes);
        if (mprotect(address, length, PROT_READ | PROT_WRITE) != 0) return false;
        // Fault the pages in now, in one call, rather than one trap per page on first touch
        // (costly under virtualisation). Kernels without it fault them in lazily as before.
        if (madvise(address, length, MADV_POPULATE_WRITE) == 0 || errno == EINVAL) return true;
        const int error = errno;
        mprotect(address, length, PROT_NONE);
        errno = error;
        return false;
    }

    bool Decommit(void* address, std::size_t bytes) noexcept
    {
        const std::size_t length = RoundUpToPages(bytes);
        // Dropping the pages first makes a later commit see zeros, as a fresh page would.
        if (madvise(address, length, MADV_DONTNEED) != 0) return false;
        return mprotect(address, length, PROT_NONE) == 0;
    }

    void Release(void* address, std::size_t bytes) noexcept
    {
        if (address) munmap(address, RoundUpToPages(bytes));
    }
}
