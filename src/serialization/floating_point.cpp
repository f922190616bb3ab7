/*
 * Writes doubles as JSON and reads them back, with both directions sharing the three names below
 * so that their spelling cannot drift apart. Each name accepted on reading is also reported
 * through NoteNonFinite.
 */
#include "serialization/floating_point.h"

#include "serialization/non_finite_tally.h"

#include <cmath>
#include <limits>

namespace corvane::serial
{
    namespace
    {
        constexpr std::string_view nan_name = "NaN";
        constexpr std::string_view infinity_name = "Infinity";
        constexpr std::string_view negative_infinity_name = "-Infinity";
    }

    void WriteFloatingPoint(double value, pretty_writer& writer)
    {
        if (std::isfinite(value))
        {
            writer.Double(value);
            return;
        }
        // NaN has to be tested first: it compares false with 0 and would otherwise be written as
        // negative infinity.
        const std::string_view name = std::isnan(value) ? nan_name : value > 0 ? infinity_name : negative_infinity_name;
        writer.String(name.data(), static_cast<rapidjson::SizeType>(name.size()));
    }

    bool ParseNonFinite(std::string_view text, double& value)
    {
        // The match is exact, so "nan" or "+Infinity" is refused and `value` stays untouched.
        if (text == nan_name)
            value = std::numeric_limits<double>::quiet_NaN();
        else if (text == infinity_name)
            value = std::numeric_limits<double>::infinity();
        else if (text == negative_infinity_name)
            value = -std::numeric_limits<double>::infinity();
        else
            return false;
        NoteNonFinite();
        return true;
    }

    bool ReadFloatingPoint(const rapidjson::Value& json, double& value)
    {
        if (json.IsNumber())
        {
            // Integers are accepted too, and those beyond 2^53 may round: 9007199254740993 reads
            // as 9007199254740992.
            value = json.GetDouble();
            return true;
        }
        return json.IsString() && ParseNonFinite({json.GetString(), json.GetStringLength()}, value);
    }
}
