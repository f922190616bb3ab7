#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace corvane::platform
{
    // The most of a name a message quotes; a longer one is cut there and its length given.
    constexpr std::size_t max_printable_bytes = 256;

    // A name or text taken from a file or the file system, as one line of readable text for a
    // message: control characters and bytes that are not UTF-8 are written as escapes ("\n",
    // "\x1b"), so a crafted name can neither forge log lines nor drive the terminal that shows
    // the log; past max_printable_bytes it is cut, so a huge name makes no huge line.
    std::string Printable(std::string_view text);
}
