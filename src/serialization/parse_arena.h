#pragma once
#include <rapidjson/allocators.h>

#include <cstddef>
#include <memory>
#include <optional>

namespace corvane::serial
{
    // The memory a parse needs: room for the file's text and the block its document is built in.
    // Each thread keeps both between loads, grown to what its largest file needed (up to
    // kept_limit), so loading scene after scene does not hand the pages back to the system and
    // fault them in again. A file read while another is open gets memory of its own.
    class parse_arena_lease
    {
    public:
        static constexpr std::size_t kept_limit = std::size_t{256} << 20;

        parse_arena_lease();
        ~parse_arena_lease();

        parse_arena_lease(const parse_arena_lease&) = delete;
        parse_arena_lease& operator=(const parse_arena_lease&) = delete;

        rapidjson::MemoryPoolAllocator<>& Allocator() { return *m_allocator; }

        // Room for at least `size` bytes of text, keeping the first `kept` bytes of what an
        // earlier call returned; null when there is no memory for it.
        char* Text(std::size_t size, std::size_t kept = 0);

    private:
        struct block;
        block* m_block = nullptr; // this thread's block, while this lease holds it
        std::unique_ptr<block> m_own; // used instead while another lease holds it
        std::optional<rapidjson::MemoryPoolAllocator<>> m_allocator;
    };
}
