#pragma once
#include "ecs/types.h"

#include <glm/mat4x4.hpp>

#include <bit>
#include <cstring>
#include <string>
#include <vector>

// Reads little-endian fields at given offsets of a file's bytes, so tests can check a
// writer's output against the byte layout itself.
namespace corvane::authoring::checks
{
    struct byte_reader
    {
        const std::vector<u8>& bytes;

        u32 Little(std::size_t at, int size) const
        {
            u32 value = 0;
            for (int i = 0; i < size; ++i) value |= u32{bytes.at(at + i)} << (8 * i);
            return value;
        }
        u16 U16(std::size_t at) const { return static_cast<u16>(Little(at, 2)); }
        u32 U32(std::size_t at) const { return Little(at, 4); }
        i32 I32(std::size_t at) const { return static_cast<i32>(Little(at, 4)); }
        f32 F32(std::size_t at) const { return std::bit_cast<f32>(Little(at, 4)); }
        std::string Text(std::size_t at, std::size_t size) const
        {
            return std::string(reinterpret_cast<const char*>(&bytes.at(at)), size);
        }
        // A u16 length and that many bytes; the offset moves past it.
        std::string String(std::size_t& at) const
        {
            const u16 size = U16(at);
            std::string text = size ? Text(at + 2, size) : std::string();
            at += 2 + size;
            return text;
        }
        glm::mat4 Matrix(std::size_t at) const
        {
            glm::mat4 m;
            for (int column = 0; column < 4; ++column)
                for (int row = 0; row < 4; ++row) m[column][row] = F32(at + 4 * (column * 4 + row));
            return m;
        }
    };
}
