#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace corvane::platform
{
    // The most of a name a message quotes; a longer one is cut there and its length given.
    constexpr std::size_t max_printable_bytes = 256;

    // A name or text taken from a file or the file system, as one line of readable text for a
    // message: control characters (C0, DEL, C1), the line and paragraph separators U+2028 and
    // U+2029, and bytes that are not UTF-8 are written as escapes ("\n", "\x1b", "\u2028"), so a
    // crafted name can neither forge log lines nor drive the terminal that shows the log; past
    // max_printable_bytes it is cut, so a huge name makes no huge line.
    std::string Printable(std::string_view text);

    // The same escaping for a whole message, cut once its escaped text reaches `max_bytes`.
    // Text that is already printable and no longer comes back unchanged, so a name quoted through
    // Printable is never escaped twice.
    std::string PrintableLine(std::string_view text, std::size_t max_bytes);

    // The line PrintableLine makes of a text of `whole_bytes` bytes of which the caller kept only
    // `start`, its first bytes in whole characters (max_bytes of them are all a line can show): the
    // escaped start and, when the text does not fit, the note of its whole length. Here the note
    // fits within `max_bytes` too, so a logger of that bound passes the line on unchanged.
    std::string PrintableLineOfStart(std::string_view start, std::size_t whole_bytes, std::size_t max_bytes);

    // True when PrintableLine would give `text` back unchanged: no allocation on the common path.
    bool IsPrintableLine(std::string_view text, std::size_t max_bytes) noexcept;
}
