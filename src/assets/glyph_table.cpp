#include "assets/glyph_table.h"

#include "platform/json_text.h"
#include "serialization/logger.h"

#include <rapidjson/document.h>

#include <limits>

namespace corvane::assets
{
    namespace
    {
        constexpr i64 highest_code = 255;

        const rapidjson::Value* Member(const rapidjson::Value& object, const char* key)
        {
            const auto found = object.FindMember(key);
            return found == object.MemberEnd() ? nullptr : &found->value;
        }

        // Members that must be integers, and the number ones, read as 0 when missing or of
        // another type: a glyph table is made by a tool, and one bad field should not cost the
        // whole font.
        i64 Integer(const rapidjson::Value& glyph, const char* key)
        {
            const rapidjson::Value* value = Member(glyph, key);
            return value && value->IsInt64() ? value->GetInt64() : 0;
        }

        f32 Number(const rapidjson::Value& glyph, const char* key)
        {
            const rapidjson::Value* value = Member(glyph, key);
            return value && value->IsNumber() ? static_cast<f32>(value->GetDouble()) : 0.0f;
        }
    }

    glyph_map ParseGlyphTable(std::string_view text, std::string_view file_name)
    {
        glyph_map glyphs;
        rapidjson::Document document;
        if (const std::string fault = platform::ParseJsonText(document, text); !fault.empty())
        {
            serial::Logger().warn("Glyph table \"{}\" does not parse ({}): the font has no glyphs", file_name, fault);
            return glyphs;
        }
        const rapidjson::Value* chars = document.IsObject() ? Member(document, "chars") : nullptr;
        if (!chars || !chars->IsArray())
        {
            serial::Logger().warn("Glyph table \"{}\" has no \"chars\" array: the font has no glyphs", file_name);
            return glyphs;
        }

        std::size_t skipped = 0;
        std::size_t not_objects = 0;
        for (const rapidjson::Value& entry : chars->GetArray())
        {
            if (!entry.IsObject())
            {
                ++not_objects;
                continue;
            }
            const i64 id = Integer(entry, "id");
            if (id < 0 || id > highest_code)
            {
                ++skipped;
                continue;
            }
            const i64 advance = Integer(entry, "xadvance");
            glyph& target = glyphs[static_cast<std::int8_t>(static_cast<u8>(id))];
            target.position = {static_cast<f32>(Integer(entry, "x")), static_cast<f32>(Integer(entry, "y"))};
            target.size = {Number(entry, "width"), Number(entry, "height")};
            target.offset = {Number(entry, "xoffset"), Number(entry, "yoffset")};
            target.advance = advance >= std::numeric_limits<i32>::min() && advance <= std::numeric_limits<i32>::max() ? static_cast<i32>(advance) : 0;
        }
        if (not_objects)
            serial::Logger().warn("Glyph table \"{}\": {} \"chars\" entries are not objects and are skipped", file_name, not_objects);
        if (skipped)
            serial::Logger().warn("Glyph table \"{}\": {} glyphs with an id outside 0 to 255 are skipped", file_name, skipped);
        if (glyphs.empty())
            serial::Logger().warn("Glyph table \"{}\" holds no glyph: the font shows no text", file_name);
        return glyphs;
    }
}
