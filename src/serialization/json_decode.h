#pragma once
#include "platform/folder_path.h"
#include "serialization/floating_point.h"

#include <rapidjson/document.h>

#include <cmath>
#include <limits>
#include <string>
#include <type_traits>
#include <utility>

namespace corvane::serial
{
    // A JSON value read straight into a member type, with no variant in between. Only values
    // that the writer would have produced for that type are taken: a string is no number, a
    // negative or fractional number is no unsigned integer, and nothing is narrowed out of range.
    // False, with `out` unchanged, for anything else.
    inline bool DecodeJson(const rapidjson::Value& json, bool& out)
    {
        if (!json.IsBool()) return false;
        out = json.GetBool();
        return true;
    }

    // Texts of the engine's files are names, paths and short lines: one longer than a path may
    // be is refused, so a crafted file cannot make every copy of a component carry megabytes.
    inline bool DecodeJson(const rapidjson::Value& json, std::string& out)
    {
        if (!json.IsString() || !platform::FitsPathLimit(json.GetStringLength())) return false;
        out.assign(json.GetString(), json.GetStringLength());
        return true;
    }

    template <class T>
        requires std::is_integral_v<T>
    bool DecodeJson(const rapidjson::Value& json, T& out)
    {
        if (!json.IsNumber()) return false;
        if (json.IsDouble())
        {
            // "3.0" is an integer written by hand; "3.5" is not one.
            const double value = json.GetDouble();
            if (!std::isfinite(value) || std::trunc(value) != value) return false;
            if (value < static_cast<double>(std::numeric_limits<T>::min())) return false;
            if (value >= static_cast<double>(std::numeric_limits<T>::max()) + 1.0) return false;
            out = static_cast<T>(value);
            return true;
        }
        if (json.IsInt64())
        {
            if (!std::in_range<T>(json.GetInt64())) return false;
            out = static_cast<T>(json.GetInt64());
            return true;
        }
        if (!std::in_range<T>(json.GetUint64())) return false;
        out = static_cast<T>(json.GetUint64());
        return true;
    }

    template <class T>
        requires std::is_floating_point_v<T>
    bool DecodeJson(const rapidjson::Value& json, T& out)
    {
        double value = 0.0;
        if (!ReadFloatingPoint(json, value)) return false;
        if (std::isfinite(value) && std::abs(value) > std::numeric_limits<T>::max()) return false;
        out = static_cast<T>(value);
        return true;
    }
}
