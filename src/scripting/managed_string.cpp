#include "scripting/managed_string.h"

#include <mono/metadata/appdomain.h>
#include <mono/metadata/object.h>

namespace corvane::mono
{
    namespace
    {
        constexpr char32_t replacement_character = 0xfffd;

        bool IsHighSurrogate(char32_t unit) noexcept { return unit >= 0xd800 && unit <= 0xdbff; }
        bool IsLowSurrogate(char32_t unit) noexcept { return unit >= 0xdc00 && unit <= 0xdfff; }

        void AppendUtf8(std::string& text, char32_t code_point)
        {
            if (code_point < 0x80)
            {
                text += static_cast<char>(code_point);
            }
            else if (code_point < 0x800)
            {
                text += static_cast<char>(0xc0 | (code_point >> 6));
                text += static_cast<char>(0x80 | (code_point & 0x3f));
            }
            else if (code_point < 0x10000)
            {
                text += static_cast<char>(0xe0 | (code_point >> 12));
                text += static_cast<char>(0x80 | ((code_point >> 6) & 0x3f));
                text += static_cast<char>(0x80 | (code_point & 0x3f));
            }
            else
            {
                text += static_cast<char>(0xf0 | (code_point >> 18));
                text += static_cast<char>(0x80 | ((code_point >> 12) & 0x3f));
                text += static_cast<char>(0x80 | ((code_point >> 6) & 0x3f));
                text += static_cast<char>(0x80 | (code_point & 0x3f));
            }
        }
    }

    // Converted here rather than by the runtime, which gives nothing for a string holding a lone
    // surrogate, and whose C string would end at the first zero.
    std::string FromManaged(MonoString* text)
    {
        if (!text) return {};
        const mono_unichar2* units = mono_string_chars(text);
        const auto length = static_cast<std::size_t>(mono_string_length(text));
        std::string result;
        result.reserve(length);
        for (std::size_t at = 0; at < length; ++at)
        {
            char32_t unit = units[at];
            if (IsHighSurrogate(unit) && at + 1 < length && IsLowSurrogate(units[at + 1]))
                unit = 0x10000 + ((unit - 0xd800) << 10) + (char32_t{units[++at]} - 0xdc00);
            else if (IsHighSurrogate(unit) || IsLowSurrogate(unit))
                unit = replacement_character;
            AppendUtf8(result, unit);
        }
        return result;
    }

    MonoString* ToManaged(const std::string& text)
    {
        return mono_string_new_len(mono_domain_get(), text.data(), static_cast<unsigned>(text.size()));
    }
}
