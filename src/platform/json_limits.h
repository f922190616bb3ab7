#pragma once
#include <cstddef>
#include <limits>

namespace corvane::platform
{
    // How much of a JSON document a reader takes before it refuses the file: the elements of one
    // array (or members of one object), and the values of the whole document. Each kind of file
    // gives what its content can need.
    struct json_limits
    {
        static constexpr std::size_t any = std::numeric_limits<std::size_t>::max();
        std::size_t elements = any;
        std::size_t values = any;
    };
}
