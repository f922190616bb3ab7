#pragma once

namespace corvane::test
{
    // Whether this program is built with the address sanitizer: gcc names it by a macro, clang
    // answers __has_feature.
#if defined(__SANITIZE_ADDRESS__)
    constexpr bool sanitized_build = true;
#elif defined(__has_feature)
    constexpr bool sanitized_build = __has_feature(address_sanitizer);
#else
    constexpr bool sanitized_build = false;
#endif
}
