#pragma once
#include <rttr/type>

namespace corvane::serial
{
    // The value a reference-wrapper variant refers to, copied; any other variant as it is.
    inline rttr::variant Unwrapped(const rttr::variant& value)
    {
        return value.get_type().is_wrapper() ? value.extract_wrapped_value() : value;
    }
}
