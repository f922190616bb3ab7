#include "serialization/parse_arena.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace corvane::serial
{
    struct parse_arena_lease::block
    {
        std::unique_ptr<char[]> values;
        std::size_t values_size = 0;
        std::unique_ptr<char[]> text;
        std::size_t text_size = 0;
        bool leased = false;
    };

    namespace
    {
        // Below this a document fits the allocator's first chunk anyway.
        constexpr std::size_t smallest_block = std::size_t{64} << 10;
        // What the allocator takes from the system at a time beyond the kept block. RapidJSON's
        // 64 KiB would make a document of tens of megabytes hundreds of chunks, each handed back
        // on its own when the reader goes: a second or more, on a busy machine, that a quit
        // request stopping the parse would wait for.
        constexpr std::size_t chunk_capacity = std::size_t{1} << 20;
    }

    parse_arena_lease::parse_arena_lease()
    {
        thread_local block kept;
        if (kept.leased)
        {
            m_own = std::make_unique<block>();
            m_allocator.emplace(chunk_capacity);
            return;
        }
        m_block = &kept;
        m_block->leased = true;
        if (m_block->values) m_allocator.emplace(m_block->values.get(), m_block->values_size, chunk_capacity);
        else m_allocator.emplace(chunk_capacity);
    }

    parse_arena_lease::~parse_arena_lease()
    {
        if (!m_block) return;
        // The document is gone by now; its allocator still knows how much it took.
        const std::size_t needed = m_allocator->Size() + 4096;
        m_allocator.reset();
        if (needed > m_block->values_size && needed >= smallest_block && needed <= kept_limit)
        {
            const std::size_t size = needed + needed / 8;
            m_block->values.reset(new (std::nothrow) char[size]);
            m_block->values_size = m_block->values ? size : 0;
        }
        if (m_block->text_size > kept_limit)
        {
            m_block->text.reset();
            m_block->text_size = 0;
        }
        m_block->leased = false;
    }

    char* parse_arena_lease::Text(std::size_t size, std::size_t kept)
    {
        block& memory = m_block ? *m_block : *m_own;
        if (size <= memory.text_size) return memory.text.get();
        const std::size_t grown = std::max(size, memory.text_size + memory.text_size / 2);
        std::unique_ptr<char[]> text(new (std::nothrow) char[grown]);
        if (!text) return nullptr;
        if (kept != 0) std::memcpy(text.get(), memory.text.get(), std::min(kept, memory.text_size));
        memory.text = std::move(text);
        memory.text_size = grown;
        return memory.text.get();
    }
}
