/*
 * A fixed 256-bit set keyed by component uid. Single-bit edits go to one word, while the set tests
 * work a whole word at a time.
 */
#pragma once
#include "ecs/types.h"

#include <array>

namespace tools
{
    // A set of component uids: uid u is bit (u % 64) of word (u / 64).
    struct bits
    {
        static constexpr u32 bit_count = 256;

        std::array<u64, 4> words{};

        // `uid` must be below bit_count, as nothing checks it: 70 lands in word 1, bit 6, while
        // unregistered_uid would index word 1023.
        constexpr void SetBit(u32 uid) noexcept { words[uid / 64] |= (u64{1} << (uid % 64)); }
        constexpr void ClearBit(u32 uid) noexcept { words[uid / 64] &= ~(u64{1} << (uid % 64)); }
        constexpr bool GetBit(u32 uid) const noexcept { return (words[uid / 64] >> (uid % 64)) & 1u; }

        constexpr bool None() const noexcept { return (words[0] | words[1] | words[2] | words[3]) == 0; }

        // Every bit of `other` is set here.
        constexpr bool Contains(const bits& other) const noexcept
        {
            // An empty `other` passes, since masking with zero words gives zero.
            for (u32 i = 0; i < 4; ++i)
                if ((words[i] & other.words[i]) != other.words[i]) return false;
            return true;
        }

        constexpr bool Intersects(const bits& other) const noexcept
        {
            for (u32 i = 0; i < 4; ++i)
                if (words[i] & other.words[i]) return true;
            return false;
        }

        constexpr bool operator==(const bits&) const noexcept = default;
    };
}
