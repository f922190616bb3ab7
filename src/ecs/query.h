#pragma once
#include "ecs/bits.h"

namespace corvane::query
{
    // Which archetypes a loop visits: every bit of all_of, at least one of any_of
    // (when any_of is not empty), none of none_of.
    struct instance
    {
        tools::bits all_of;
        tools::bits any_of;
        tools::bits none_of;

        constexpr bool Matches(const tools::bits& signature) const noexcept
        {
            return signature.Contains(all_of)
                && (any_of.None() || signature.Intersects(any_of))
                && !signature.Intersects(none_of);
        }
    };
}
