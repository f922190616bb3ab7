#include "scripting/managed_string.h"

#include <mono/metadata/appdomain.h>
#include <mono/metadata/object.h>
#include <rapidjson/encodings.h>

namespace corvane::mono
{
    namespace
    {
        constexpr char32_t replacement_character = 0xfffd;

        bool IsHighSurrogate(char32_t unit) noexcept { return unit >= 0xd800 && unit <= 0xdbff; }
        bool IsLowSurrogate(char32_t unit) noexcept { return unit >= 0xdc00 && unit <= 0xdfff; }

        // Where rapidjson's UTF-8 encoder puts the bytes of each character.
        struct utf8_sink
        {
            using Ch = char;
            std::string& text;
            void Put(char c) { text += c; }
        };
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
        utf8_sink sink{result};
        for (std::size_t at = 0; at < length; ++at)
        {
            char32_t unit = units[at];
            if (IsHighSurrogate(unit) && at + 1 < length && IsLowSurrogate(units[at + 1]))
                unit = 0x10000 + ((unit - 0xd800) << 10) + (char32_t{units[++at]} - 0xdc00);
            else if (IsHighSurrogate(unit) || IsLowSurrogate(unit))
                unit = replacement_character;
            rapidjson::UTF8<>::Encode(sink, static_cast<unsigned>(unit));
        }
        return result;
    }

    MonoString* ToManaged(const std::string& text)
    {
        return mono_string_new_len(mono_domain_get(), text.data(), static_cast<unsigned>(text.size()));
    }
}
