#pragma once
#include "serialization/json_writer.h"

#include <rapidjson/document.h>

#include <string_view>

namespace corvane::serial
{
    // JSON has no NaN or infinities, and RapidJSON's writer refuses them, so they are written as
    // the strings "NaN", "Infinity" and "-Infinity" and read back from them; finite values are
    // plain numbers.
    void WriteFloatingPoint(double value, pretty_writer& writer);

    // A number, or one of the three names. False for anything else.
    bool ReadFloatingPoint(const rapidjson::Value& json, double& value);
    bool ParseNonFinite(std::string_view text, double& value);
}
