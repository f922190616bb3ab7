/*
 * Grows one byte array by appending numbers, strings and matrices. The appending methods all end
 * in Raw, which copies memory as it stands, so byte order is the host's.
 */
#pragma once
#include <glm/glm.hpp>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace assets_test
{
    // Appends little-endian records to a byte array, for building test files by hand.
    struct byte_writer
    {
        std::vector<std::uint8_t> bytes;

        std::size_t Here() const { return bytes.size(); }

        void Raw(const void* data, std::size_t size)
        {
            const auto* first = static_cast<const std::uint8_t*>(data);
            bytes.insert(bytes.end(), first, first + size);
        }
        template <typename T>
        void Put(T value)
        {
            Raw(&value, sizeof value);
        }
        void U16(std::uint16_t value) { Put(value); }
        void U32(std::uint32_t value) { Put(value); }
        void F32(float value) { Put(value); }
        void Str(const std::string& text)
        {
            U16(static_cast<std::uint16_t>(text.size()));
            Raw(text.data(), text.size());
        }
        void Matrix(const glm::mat4& matrix) { Raw(&matrix, sizeof matrix); }
        // Overwrites in place and never grows the array: the four bytes from `at` must already
        // exist, such as a placeholder U32 whose position Here() gave just before it was written.
        void PatchU32(std::size_t at, std::uint32_t value) { std::memcpy(bytes.data() + at, &value, sizeof value); }
    };
}
