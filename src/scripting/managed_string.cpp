#include "scripting/managed_string.h"

#include <mono/metadata/appdomain.h>
#include <mono/metadata/object.h>

namespace corvane::mono
{
    std::string FromManaged(MonoString* text)
    {
        if (!text) return {};
        char* converted = mono_string_to_utf8(text);
        if (!converted) return {};
        std::string result = converted;
        mono_free(converted);
        return result;
    }

    MonoString* ToManaged(const std::string& text)
    {
        return mono_string_new_len(mono_domain_get(), text.data(), static_cast<unsigned>(text.size()));
    }
}
