#include "assets/byte_reader.h"

#include <algorithm>
#include <cerrno>

#include <unistd.h>

namespace corvane::assets
{
    byte_reader::byte_reader(std::span<const u8> bytes) noexcept
        : m_memory(bytes.data())
        , m_size(bytes.size())
    {
    }

    byte_reader::byte_reader(int file, std::size_t size)
        : m_file(file)
        , m_size(size)
        , m_window(new u8[window_size])
    {
    }

    void byte_reader::ReadAt(std::size_t offset, void* target, std::size_t count, const char* what) const
    {
        auto* into = static_cast<u8*>(target);
        while (count > 0)
        {
            const ssize_t got = ::pread(m_file, into, count, static_cast<off_t>(offset));
            if (got < 0 && errno == EINTR) continue;
            // A file that shrank or failed while being read is as unusable as a short one.
            if (got <= 0) throw format_error(std::string(what) + ": the file could not be read at offset " + std::to_string(offset));
            into += got;
            offset += static_cast<std::size_t>(got);
            count -= static_cast<std::size_t>(got);
        }
    }

    void byte_reader::ReadFromFile(void* target, std::size_t count, const char* what)
    {
        const bool inside = m_position >= m_window_start && m_position + count <= m_window_start + m_window_length;
        if (!inside)
        {
            // Large reads go straight to their target; small ones are served from a window.
            if (count >= window_size / 2)
            {
                ReadAt(m_position, target, count, what);
                return;
            }
            m_window_length = 0; // nothing of it holds until the read succeeds
            const std::size_t length = std::min(window_size, m_size - m_position);
            ReadAt(m_position, m_window.get(), length, what);
            m_window_start = m_position;
            m_window_length = length;
        }
        std::memcpy(target, m_window.get() + (m_position - m_window_start), count);
    }
}
