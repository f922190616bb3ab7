#pragma once
#include "ecs/types.h"

#include <bit>
#include <cstddef>
#include <cstring>
#include <span>
#include <stdexcept>
#include <string>
#include <type_traits>

namespace corvane::assets
{
    static_assert(std::endian::native == std::endian::little, "file records are copied as they are stored: little-endian");

    // Thrown by byte_reader when a read or seek would leave the bytes; the file readers catch
    // it and refuse the file.
    struct format_error : std::runtime_error
    {
        using std::runtime_error::runtime_error;
    };

    // A cursor over bytes held elsewhere, for the binary file readers: every read is checked
    // against the end, so a truncated or hostile file can never be read past.
    class byte_reader
    {
    public:
        explicit byte_reader(std::span<const u8> bytes) noexcept
            : m_bytes(bytes)
        {
        }

        std::size_t Position() const noexcept { return m_position; }
        std::size_t Size() const noexcept { return m_bytes.size(); }
        std::size_t Remaining() const noexcept { return m_bytes.size() - m_position; }

        void Seek(std::size_t position)
        {
            if (position > m_bytes.size()) throw format_error("offset " + std::to_string(position) + " lies past the end");
            m_position = position;
        }

        // Throws unless `count` more bytes are there.
        void Require(std::size_t count, const char* what) const
        {
            if (count > Remaining())
                throw format_error(std::string(what) + " needs " + std::to_string(count) + " bytes at offset " +
                                   std::to_string(m_position) + ", " + std::to_string(Remaining()) + " remain");
        }

        void ReadBytes(void* target, std::size_t count, const char* what)
        {
            Require(count, what);
            if (count) std::memcpy(target, m_bytes.data() + m_position, count);
            m_position += count;
        }

        template <typename T>
        T Read(const char* what)
        {
            static_assert(std::is_trivially_copyable_v<T>);
            T value;
            ReadBytes(&value, sizeof(T), what);
            return value;
        }

        // A u16 byte count, then that many bytes.
        std::string ReadString(const char* what)
        {
            const u16 length = Read<u16>(what);
            Require(length, what);
            std::string text(reinterpret_cast<const char*>(m_bytes.data() + m_position), length);
            m_position += length;
            return text;
        }

    private:
        std::span<const u8> m_bytes;
        std::size_t m_position = 0;
    };
}
