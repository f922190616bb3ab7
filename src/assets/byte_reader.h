#pragma once
#include "ecs/types.h"

#include <bit>
#include <cstddef>
#include <cstring>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <type_traits>

namespace corvane::assets
{
    static_assert(std::endian::native == std::endian::little, "file records are copied as they are stored: little-endian");

    // Thrown by byte_reader when a read or seek would leave the input; the file readers catch
    // it and refuse the file.
    struct format_error : std::runtime_error
    {
        using std::runtime_error::runtime_error;
    };

    // A cursor over a binary file's bytes, held in memory or read from an open file as needed.
    // Every read is checked against the end, so a truncated or hostile file can never be read
    // past. From a file, large reads go straight into their target: a model's vertex and key
    // arrays are read once, into the arrays that keep them, never through a copy of the file.
    class byte_reader
    {
    public:
        explicit byte_reader(std::span<const u8> bytes) noexcept;
        // `file` stays open and is not moved for the reader's lifetime; `size` is its length.
        byte_reader(int file, std::size_t size);

        std::size_t Position() const noexcept { return m_position; }
        std::size_t Size() const noexcept { return m_size; }
        std::size_t Remaining() const noexcept { return m_size - m_position; }

        void Seek(std::size_t position)
        {
            if (position > m_size) throw format_error("offset " + std::to_string(position) + " lies past the end");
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
            if (count == 0) return;
            if (m_memory) std::memcpy(target, m_memory + m_position, count);
            else ReadFromFile(target, count, what);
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
            std::string text(length, '\0');
            ReadBytes(text.data(), length, what);
            return text;
        }

    private:
        static constexpr std::size_t window_size = 256 * 1024;

        void ReadFromFile(void* target, std::size_t count, const char* what);
        void ReadAt(std::size_t offset, void* target, std::size_t count, const char* what) const;

        const u8* m_memory = nullptr;
        int m_file = -1;
        std::size_t m_size = 0;
        std::size_t m_position = 0;
        // The file bytes from m_window_start on, for the many small reads between the arrays.
        std::unique_ptr<u8[]> m_window;
        std::size_t m_window_start = 0;
        std::size_t m_window_length = 0;
    };
}
