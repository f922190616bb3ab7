#pragma once
#include <rapidjson/document.h>

#include <string_view>

namespace corvane::serial
{
    // A member name as text, embedded NUL characters included.
    inline std::string_view KeyOf(const rapidjson::Value& name)
    {
        return {name.GetString(), name.GetStringLength()};
    }

    // The value of the first member of `object` named `key`; null when there is none or
    // `object` is no object.
    inline const rapidjson::Value* FindMember(const rapidjson::Value& object, std::string_view key)
    {
        if (!object.IsObject()) return nullptr;
        const auto found = object.FindMember(rapidjson::Value(rapidjson::StringRef(key.data(), static_cast<rapidjson::SizeType>(key.size()))));
        return found == object.MemberEnd() ? nullptr : &found->value;
    }
}
