#pragma once
#include "ecs/types.h"

#include <string>

namespace corvane::editor::term
{
    // Same order and values as spdlog's levels, so a log record maps straight across.
    enum class severity : u8 { trace, debug, info, warn, err, critical, none };
    constexpr std::size_t severity_count = 7;

    // One line of the message panel. The colour range [colour_begin, colour_end) of the text is
    // drawn in its severity's colour, the rest in the normal text colour; an empty range means
    // the whole line is coloured.
    struct message
    {
        severity level = severity::info;
        std::string text;
        std::size_t colour_begin = 0;
        std::size_t colour_end = 0;
        // A command line the user typed, echoed back in the backlog colour.
        bool is_command = false;
    };
}
