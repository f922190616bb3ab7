#include "platform/printable.h"

#include <fmt/format.h>

#include <algorithm>
#include <limits>

namespace corvane::platform
{
    namespace
    {
        // The length of the UTF-8 sequence of a printable character at the start of `text`; 0
        // when it is malformed, a C1 control (U+0080 to U+009F), which terminals obey too, or a
        // line or paragraph separator (U+2028, U+2029), which some viewers break a line at.
        std::size_t PrintableSequence(std::string_view text) noexcept
        {
            const auto byte = [&](std::size_t i) { return i < text.size() ? static_cast<unsigned char>(text[i]) : 0u; };
            const auto continues = [&](std::size_t i, unsigned low = 0x80, unsigned high = 0xBF) { return byte(i) >= low && byte(i) <= high; };
            const unsigned lead = byte(0);
            if (lead >= 0x20 && lead < 0x7F) return 1;
            if (lead >= 0xC2 && lead <= 0xDF) return continues(1) && !(lead == 0xC2 && byte(1) < 0xA0) ? 2 : 0;
            if (lead == 0xE0) return continues(1, 0xA0) && continues(2) ? 3 : 0;
            if (lead == 0xE2 && byte(1) == 0x80 && (byte(2) == 0xA8 || byte(2) == 0xA9)) return 0;
            if (lead == 0xED) return continues(1, 0x80, 0x9F) && continues(2) ? 3 : 0;
            if (lead >= 0xE1 && lead <= 0xEF) return continues(1) && continues(2) ? 3 : 0;
            if (lead == 0xF0) return continues(1, 0x90) && continues(2) && continues(3) ? 4 : 0;
            if (lead >= 0xF1 && lead <= 0xF3) return continues(1) && continues(2) && continues(3) ? 4 : 0;
            if (lead == 0xF4) return continues(1, 0x80, 0x8F) && continues(2) && continues(3) ? 4 : 0;
            return 0;
        }

        std::string Note(std::size_t whole_size)
        {
            return fmt::format("… ({} bytes in all)", whole_size);
        }

        // What stands for the unprintable character at the start of `text`, and how many bytes
        // of it that stands for.
        std::pair<std::string, std::size_t> Escape(std::string_view text)
        {
            static constexpr char hex[] = "0123456789abcdef";
            if (text.starts_with("\u2028")) return {"\\u2028", 3};
            if (text.starts_with("\u2029")) return {"\\u2029", 3};
            const auto c = static_cast<unsigned char>(text.front());
            switch (c)
            {
            case '\n': return {"\\n", 1};
            case '\r': return {"\\r", 1};
            case '\t': return {"\\t", 1};
            default: return {{'\\', 'x', hex[c >> 4], hex[c & 15]}, 1};
            }
        }

        // `text`, the first bytes of a text of `whole_size` bytes, escaped until `max_input` bytes
        // of it are shown or the escaped text reaches `max_output` bytes; a whole character is
        // never split. Past the cut, the whole length is given. With `within`, the last character
        // or escape is left out rather than pass max_output.
        std::string Escaped(std::string_view text, std::size_t whole_size, std::size_t max_input, std::size_t max_output, bool within = false)
        {
            std::string printable;
            printable.reserve(std::min({text.size(), max_input, max_output}) + 32);
            std::size_t at = 0;
            while (at < text.size() && at < max_input && printable.size() < max_output)
            {
                if (const std::size_t length = PrintableSequence(text.substr(at)); length != 0)
                {
                    if (within && printable.size() + length > max_output) break;
                    printable.append(text.substr(at, length));
                    at += length;
                    continue;
                }
                const auto [escape, length] = Escape(text.substr(at));
                if (within && printable.size() + escape.size() > max_output) break;
                printable += escape;
                at += length;
            }
            if (at < whole_size) printable += Note(whole_size);
            return printable;
        }
    }

    std::string Printable(std::string_view text)
    {
        return Escaped(text, text.size(), max_printable_bytes, std::numeric_limits<std::size_t>::max());
    }

    std::string PrintableLine(std::string_view text, std::size_t max_bytes)
    {
        return Escaped(text, text.size(), std::numeric_limits<std::size_t>::max(), max_bytes);
    }

    std::string PrintableLineOfStart(std::string_view start, std::size_t whole_bytes, std::size_t max_bytes)
    {
        whole_bytes = std::max(whole_bytes, start.size());
        if (whole_bytes == start.size())
        {
            // Longer than the bound only when it was cut, and then its note went past the bound.
            std::string line = PrintableLine(start, max_bytes);
            if (line.size() <= max_bytes) return line;
        }
        const std::size_t note = Note(whole_bytes).size();
        return Escaped(start, whole_bytes, std::numeric_limits<std::size_t>::max(), max_bytes - std::min(note, max_bytes), true);
    }

    bool IsPrintableLine(std::string_view text, std::size_t max_bytes) noexcept
    {
        if (text.size() > max_bytes) return false;
        for (std::size_t at = 0; at < text.size();)
        {
            // Most messages are plain ASCII: a byte at a time without a look at what follows.
            if (const auto c = static_cast<unsigned char>(text[at]); c >= 0x20 && c < 0x7F)
            {
                ++at;
                continue;
            }
            const std::size_t length = PrintableSequence(text.substr(at));
            if (length == 0) return false;
            at += length;
        }
        return true;
    }
}
