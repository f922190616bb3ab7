/*
 * Carries types as template parameters, to be unpacked at compile time.
 */
#pragma once

namespace corvane
{
    template <typename... T>
    struct type_list
    {
        static constexpr unsigned size = sizeof...(T);
    };
}
