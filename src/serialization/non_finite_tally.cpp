/*
 * Counts non-finite values read on a thread and logs one line per tally when it ends, or nothing
 * if there were none. The tally in force sits in a thread-local pointer, and each tally restores
 * the one it displaced. NoteNonFinite adds to the innermost tally and, for the first value alone,
 * searches the JSON of the current reading place to describe where it was.
 */
#include "serialization/non_finite_tally.h"

#include "serialization/logger.h"
#include "serialization/reading_place.h"

#include <optional>

namespace corvane::serial
{
    namespace
    {
        thread_local non_finite_tally* current_tally = nullptr;

        bool IsNonFiniteName(const rapidjson::Value& json)
        {
            if (!json.IsString()) return false;
            const std::string_view text{json.GetString(), json.GetStringLength()};
            return text == "NaN" || text == "Infinity" || text == "-Infinity";
        }

        // The path within `json` of its first non-finite name ("Position.x", "Points[2]").
        std::optional<std::string> FirstNonFinite(const rapidjson::Value& json, const std::string& path)
        {
            if (IsNonFiniteName(json)) return path;
            if (json.IsObject())
            {
                for (const auto& member : json.GetObject())
                {
                    const std::string name{member.name.GetString(), member.name.GetStringLength()};
                    // Depth first, in document order: for {"Position": {"x": "NaN"}} the path
                    // grows from empty to Position, then to Position.x, with no leading dot.
                    if (auto found = FirstNonFinite(member.value, path.empty() ? name : path + "." + name)) return found;
                }
            }
            else if (json.IsArray())
            {
                for (rapidjson::SizeType i = 0; i < json.Size(); ++i)
                    if (auto found = FirstNonFinite(json[i], path + "[" + std::to_string(i) + "]")) return found;
            }
            return std::nullopt;
        }
    }

    non_finite_tally::non_finite_tally(std::string file)
        : m_file(std::move(file))
        , m_outer(current_tally)
    {
        current_tally = this;
    }

    non_finite_tally::~non_finite_tally()
    {
        current_tally = m_outer;
        if (m_count == 0) return;
        Logger().warn("\"{}\": {} values are NaN or infinite, the first {}; what they place or size may not be seen", Printable(m_file), GroupedCount(m_count),
                      m_first);
    }

    void NoteNonFinite()
    {
        non_finite_tally* tally = current_tally;
        // The count rises even when this returns, so later values cost one increment and no
        // search.
        if (!tally || tally->m_count++ > 0) return;
        const reading_place* place = reading_place::Current();
        if (!place)
        {
            tally->m_first = "outside any entity";
            return;
        }
        const std::optional<std::string> field = FirstNonFinite(place->json, "");
        tally->m_first = "in " + ShownPlace();
        // An empty path means the place's JSON is itself the non-finite name, so there is no field
        // to add.
        if (field && !field->empty()) tally->m_first += ", field \"" + Printable(*field) + "\"";
    }
}
