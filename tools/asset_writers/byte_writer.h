#pragma once
#include "ecs/types.h"

#include <glm/mat4x4.hpp>

#include <bit>
#include <cstring>
#include <string_view>
#include <vector>

namespace corvane::authoring
{
    // Little-endian output for the engine's binary files, whatever the host's byte order, with
    // the ability to fill in an offset once the record it points to has been placed.
    class byte_writer
    {
    public:
        std::size_t Size() const noexcept { return bytes.size(); }
        const std::vector<u8>& Bytes() const noexcept { return bytes; }
        std::vector<u8> Take() noexcept { return std::move(bytes); }

        void U8(u8 value) { bytes.push_back(value); }
        void U16(u16 value) { Little(value, 2); }
        void U32(u32 value) { Little(value, 4); }
        void I32(i32 value) { Little(static_cast<u32>(value), 4); }
        void F32(f32 value) { Little(std::bit_cast<u32>(value), 4); }

        void Raw(const void* data, std::size_t size)
        {
            const auto* begin = static_cast<const u8*>(data);
            bytes.insert(bytes.end(), begin, begin + size);
        }
        void Raw(std::string_view text) { Raw(text.data(), text.size()); }

        // Column by column, as the engine's matrices are laid out in memory.
        void Matrix(const glm::mat4& m)
        {
            for (int column = 0; column < 4; ++column)
                for (int row = 0; row < 4; ++row) F32(m[column][row]);
        }

        // Reserves a u32 to be filled in later; returns where it lies.
        std::size_t ReserveU32()
        {
            const std::size_t at = bytes.size();
            U32(0);
            return at;
        }
        void PatchU32(std::size_t at, u32 value)
        {
            for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<u8>(value >> (8 * i));
        }

    private:
        void Little(u32 value, int size)
        {
            for (int i = 0; i < size; ++i) bytes.push_back(static_cast<u8>(value >> (8 * i)));
        }

        std::vector<u8> bytes;
    };
}
