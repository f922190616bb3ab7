/*
 * Turns the JSON text of a glyph table into a map from signed 8-bit codes to glyphs.
 * ParseGlyphTable checks the shape of the document, then goes through its entries once: an entry
 * that fails a check raises one of four counters and is skipped, the others are written into the
 * map. The counters are reported after the loop, so a table with thousands of bad entries still
 * logs only a few lines.
 */
#include "assets/glyph_table.h"

#include "platform/json_text.h"
#include "serialization/logger.h"

#include <rapidjson/document.h>

#include <cmath>
#include <limits>
#include <optional>

namespace corvane::assets
{
    namespace
    {
        constexpr i64 highest_code = 255;

        // A missing key becomes a null pointer. `object` must be a JSON object, since RapidJSON
        // asserts on any other type.
        const rapidjson::Value* Member(const rapidjson::Value& object, const char* key)
        {
            const auto found = object.FindMember(key);
            return found == object.MemberEnd() ? nullptr : &found->value;
        }

        // Members that must be integers, and the number ones, read as 0 when missing or of
        // another type: a glyph table is made by a tool, and one bad field should not cost the
        // whole font. The id is the exception: without one, every such glyph would land on
        // code 0.
        i64 Integer(const rapidjson::Value& glyph, const char* key)
        {
            const rapidjson::Value* value = Member(glyph, key);
            // IsInt64 is also false for a number written with a fraction, so 12.0 reads as 0 here.
            return value && value->IsInt64() ? value->GetInt64() : 0;
        }

        // Nothing for a number no float holds: it would become infinite, and so would every
        // place the text pass works out from it.
        std::optional<f32> Number(const rapidjson::Value& glyph, const char* key)
        {
            const rapidjson::Value* value = Member(glyph, key);
            if (!value || !value->IsNumber()) return 0.0f;
            const double number = value->GetDouble();
            // Written as a negated <= so that a NaN, which fails every comparison, is turned away
            // too. 1e39 fits a double but lies above the largest float, about 3.4e38, and gives
            // nothing.
            if (!(std::abs(number) <= std::numeric_limits<f32>::max())) return std::nullopt;
            return static_cast<f32>(number);
        }
    }

    glyph_map ParseGlyphTable(std::string_view text, std::string_view file_name)
    {
        glyph_map glyphs;
        rapidjson::Document document;
        if (const std::string fault = platform::ParseJsonText(document, text); !fault.empty())
        {
            serial::Logger().warn("Glyph table \"{}\" does not parse ({}): the font has no glyphs", serial::Printable(file_name), fault);
            return glyphs;
        }
        const rapidjson::Value* chars = document.IsObject() ? Member(document, "chars") : nullptr;
        if (!chars || !chars->IsArray())
        {
            serial::Logger().warn("Glyph table \"{}\" has no \"chars\" array: the font has no glyphs", serial::Printable(file_name));
            return glyphs;
        }

        std::size_t not_objects = 0;
        std::size_t without_id = 0;
        std::size_t outside_codes = 0;
        std::size_t too_large = 0;
        for (const rapidjson::Value& entry : chars->GetArray())
        {
            if (!entry.IsObject())
            {
                ++not_objects;
                continue;
            }
            const rapidjson::Value* id_value = Member(entry, "id");
            if (!id_value || !id_value->IsInt64())
            {
                ++without_id;
                continue;
            }
            const i64 id = id_value->GetInt64();
            if (id < 0 || id > highest_code)
            {
                ++outside_codes;
                continue;
            }
            // Decided before the map is touched, so a skipped entry neither adds a blank glyph nor
            // overwrites an earlier one of its code.
            const auto width = Number(entry, "width"), height = Number(entry, "height");
            const auto x_offset = Number(entry, "xoffset"), y_offset = Number(entry, "yoffset");
            if (!width || !height || !x_offset || !y_offset)
            {
                ++too_large;
                continue;
            }
            const i64 advance = Integer(entry, "xadvance");
            // The range check above makes the narrowing exact: id 65 stays 65, and id 200 becomes
            // -56. All four fields are assigned below, so a repeated id keeps nothing of the
            // earlier glyph.
            glyph& target = glyphs[static_cast<std::int8_t>(static_cast<u8>(id))];
            target.position = {static_cast<f32>(Integer(entry, "x")), static_cast<f32>(Integer(entry, "y"))};
            target.size = {*width, *height};
            target.offset = {*x_offset, *y_offset};
            // An advance that an i32 cannot hold counts as 0, like a missing one, and the glyph
            // stays.
            target.advance = advance >= std::numeric_limits<i32>::min() && advance <= std::numeric_limits<i32>::max() ? static_cast<i32>(advance) : 0;
        }
        const std::string name = serial::Printable(file_name);
        if (not_objects) serial::Logger().warn("Glyph table \"{}\": {} \"chars\" entries are not objects and are skipped", name, not_objects);
        if (without_id) serial::Logger().warn("Glyph table \"{}\": {} glyphs without an integer \"id\" are skipped", name, without_id);
        if (outside_codes) serial::Logger().warn("Glyph table \"{}\": {} glyphs with an id outside 0 to 255 are skipped", name, outside_codes);
        if (too_large)
            serial::Logger().warn("Glyph table \"{}\": {} glyphs with a size or offset beyond what a float holds are skipped", name, too_large);
        if (glyphs.empty()) serial::Logger().warn("Glyph table \"{}\" holds no glyph: the font shows no text", name);
        return glyphs;
    }
}
