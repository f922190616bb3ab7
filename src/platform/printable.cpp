#include "platform/printable.h"

#include <fmt/format.h>

#include <algorithm>

namespace corvane::platform
{
    namespace
    {
        // The length of the UTF-8 sequence of a printable character at the start of `text`; 0
        // when it is malformed or a C1 control (U+0080 to U+009F), which terminals obey too.
        std::size_t PrintableSequence(std::string_view text)
        {
            const auto byte = [&](std::size_t i) { return i < text.size() ? static_cast<unsigned char>(text[i]) : 0u; };
            const auto continues = [&](std::size_t i, unsigned low = 0x80, unsigned high = 0xBF) { return byte(i) >= low && byte(i) <= high; };
            const unsigned lead = byte(0);
            if (lead >= 0xC2 && lead <= 0xDF) return continues(1) && !(lead == 0xC2 && byte(1) < 0xA0) ? 2 : 0;
            if (lead == 0xE0) return continues(1, 0xA0) && continues(2) ? 3 : 0;
            if (lead == 0xED) return continues(1, 0x80, 0x9F) && continues(2) ? 3 : 0;
            if (lead >= 0xE1 && lead <= 0xEF) return continues(1) && continues(2) ? 3 : 0;
            if (lead == 0xF0) return continues(1, 0x90) && continues(2) && continues(3) ? 4 : 0;
            if (lead >= 0xF1 && lead <= 0xF3) return continues(1) && continues(2) && continues(3) ? 4 : 0;
            if (lead == 0xF4) return continues(1, 0x80, 0x8F) && continues(2) && continues(3) ? 4 : 0;
            return 0;
        }
    }

    std::string Printable(std::string_view text)
    {
        static constexpr char hex[] = "0123456789abcdef";
        const std::size_t shown = std::min(text.size(), max_printable_bytes);
        std::string printable;
        printable.reserve(shown + 32);
        std::size_t at = 0;
        while (at < shown)
        {
            const auto c = static_cast<unsigned char>(text[at]);
            if (c >= 0x20 && c < 0x7F)
            {
                printable += static_cast<char>(c);
                ++at;
                continue;
            }
            if (const std::size_t length = c >= 0x80 ? PrintableSequence(text.substr(at)) : 0; length != 0)
            {
                printable.append(text.substr(at, length));
                at += length;
                continue;
            }
            switch (c)
            {
            case '\n': printable += "\\n"; break;
            case '\r': printable += "\\r"; break;
            case '\t': printable += "\\t"; break;
            default: printable += {'\\', 'x', hex[c >> 4], hex[c & 15]};
            }
            ++at;
        }
        if (at < text.size()) printable += fmt::format("… ({} bytes in all)", text.size());
        return printable;
    }

}
