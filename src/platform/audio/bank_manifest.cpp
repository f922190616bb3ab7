/*
 * Turns the JSON text of a sound bank into a list of checked events. A fault in the document as a
 * whole yields no manifest, while a fault in one entry costs only that entry. The small readers
 * share one pattern: they return false and fill `problem`, which travels up through ReadEvent to
 * the refusal log. Origins and names quoted from a bank pass through platform::Printable before
 * they are logged.
 */
#include "platform/audio/bank_manifest.h"
#include "platform/folder_path.h"
#include "platform/json_text.h"
#include "platform/printable.h"
#include "platform/regular_file.h"

#include <rapidjson/document.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <cmath>
#include <unordered_set>

namespace corvane::audio
{
    namespace
    {
        // Uses the stored length, so a null inside the text is kept and ReadText can find it. The
        // value must be a string, and the view is good only as long as the document.
        std::string_view TextOf(const rapidjson::Value& value)
        {
            return {value.GetString(), value.GetStringLength()};
        }

        // Reads one optional member into `out`; false (with `problem` set) when it is there
        // but of the wrong type or out of [low, high].
        bool ReadNumber(const rapidjson::Value& event, const char* key, float low, float high, float& out, std::string& problem)
        {
            const auto member = event.FindMember(key);
            // An absent member is no fault: `out` keeps the default it came with.
            if (member == event.MemberEnd()) return true;
            if (!member->value.IsNumber())
            {
                problem = fmt::format("\"{}\" is not a number", key);
                return false;
            }
            const double value = member->value.GetDouble();
            // Both ends are allowed, so a gain of 4 passes and 4.5 does not. NaN needs its own
            // test because it compares false with both limits. Checking the double first also
            // means the cast below cannot overflow.
            if (!std::isfinite(value) || value < low || value > high)
            {
                problem = fmt::format("\"{}\" is {}, outside [{}, {}]", key, value, low, high);
                return false;
            }
            out = static_cast<float>(value);
            return true;
        }

        bool ReadFlag(const rapidjson::Value& event, const char* key, bool& out, std::string& problem)
        {
            const auto member = event.FindMember(key);
            if (member == event.MemberEnd()) return true;
            // Only the JSON literals count: 1 or "true" is refused.
            if (!member->value.IsBool())
            {
                problem = fmt::format("\"{}\" is not true or false", key);
                return false;
            }
            out = member->value.GetBool();
            return true;
        }

        // Unlike the number and flag readers, this one treats an absent member as a fault. `out`
        // is written only after every check has passed.
        bool ReadText(const rapidjson::Value& event, const char* key, std::string& out, std::string& problem)
        {
            const auto member = event.FindMember(key);
            if (member == event.MemberEnd() || !member->value.IsString() || member->value.GetStringLength() == 0)
            {
                problem = fmt::format("\"{}\" is missing or not a text", key);
                return false;
            }
            const std::string_view text = TextOf(member->value);
            // The fault text is stored and tested in one step; empty means the length is
            // acceptable.
            if (problem = platform::PathLimitFault(fmt::format("\"{}\"", key), text.size()); !problem.empty()) return false;
            // A std::string carries a null along, but a C file call stops at it, so the name that
            // was checked and the file that was opened could differ.
            if (text.find('\0') != std::string_view::npos)
            {
                problem = fmt::format("\"{}\" holds a null character", key);
                return false;
            }
            out.assign(text);
            return true;
        }

        // The whole event or nothing; `problem` says why not.
        std::optional<bank_event> ReadEvent(const rapidjson::Value& value, std::string& problem)
        {
            if (!value.IsObject())
            {
                problem = "it is not an object";
                return std::nullopt;
            }
            bank_event event;
            if (!ReadText(value, "Path", event.path, problem) || !ReadText(value, "File", event.file, problem)) return std::nullopt;
            // The prefix alone names no event. It counts towards the length, so of 256 characters
            // 249 are left for the rest.
            if (!event.path.starts_with(event_path_prefix) || event.path.size() == event_path_prefix.size() || event.path.size() > max_event_path_length)
            {
                problem = fmt::format("the path does not start with \"{}\" or is longer than {} characters", event_path_prefix, max_event_path_length);
                return std::nullopt;
            }
            if (!platform::IsPathInsideFolder(event.file))
            {
                problem = fmt::format("its file \"{}\" is not a path inside the bank's folder", platform::Printable(event.file));
                return std::nullopt;
            }
            // The chain stops at the first fault, so `problem` describes that one. Settings that
            // are left out keep the defaults of bank_event.
            if (!ReadFlag(value, "Loop", event.loop, problem) || !ReadFlag(value, "3D", event.is_3d, problem)
                || !ReadNumber(value, "Gain", 0.0f, max_event_gain, event.gain, problem)
                || !ReadNumber(value, "Min Distance", 0.0f, max_event_distance, event.min_distance, problem)
                || !ReadNumber(value, "Max Distance", 0.0f, max_event_distance, event.max_distance, problem)
                || !ReadNumber(value, "Fade Out", 0.0f, max_fade_out_seconds, event.fade_out, problem))
                return std::nullopt;
            // ReadNumber lets a zero distance through, so it is refused here. The defaults take
            // part too: a "Min Distance" of 30 without a "Max Distance" is compared with 20 and
            // refused, while equal distances are accepted.
            if (event.min_distance <= 0.0f || event.max_distance < event.min_distance)
            {
                problem = fmt::format("its distances {} to {} are not a range above zero", event.min_distance, event.max_distance);
                return std::nullopt;
            }
            return event;
        }
    }

    // The summary comes at the end of the object's life, when the count is final. Five refusals
    // give five lines and no summary; eight give five lines and a total of 8.
    bank_refusals::~bank_refusals()
    {
        if (m_count > named_refusals_per_bank)
            spdlog::error("Sound bank \"{}\": {} events left out in all, the first {} named above", platform::Printable(m_origin), m_count, named_refusals_per_bank);
    }

    void bank_refusals::Refuse(std::string_view event, std::string_view reason)
    {
        // Counts before comparing, so the fifth refusal is still logged and the sixth is only
        // counted.
        if (++m_count <= named_refusals_per_bank) spdlog::error("Sound bank \"{}\": {} left out: {}", platform::Printable(m_origin), event, reason);
    }

    std::optional<bank_manifest> ReadBankManifest(std::string_view text, std::string_view origin)
    {
        rapidjson::Document document;
        if (const std::string fault = platform::ParseJsonText(document, text); !fault.empty())
        {
            spdlog::error("Sound bank \"{}\" not loaded: {}", platform::Printable(origin), fault);
            return std::nullopt;
        }
        if (!document.IsObject())
        {
            spdlog::error("Sound bank \"{}\" not loaded: it is not a JSON object", platform::Printable(origin));
            return std::nullopt;
        }
        const auto events = document.FindMember("Events");
        if (events == document.MemberEnd() || !events->value.IsArray())
        {
            spdlog::error("Sound bank \"{}\" not loaded: it has no \"Events\" list", platform::Printable(origin));
            return std::nullopt;
        }

        bank_manifest manifest;
        std::unordered_set<std::string> paths;
        // Made after the checks on the whole document. Its destructor runs when this function
        // returns, which puts the summary after the named refusals.
        bank_refusals refusals(origin);
        const auto& entries = events->value.GetArray();
        // Every entry counts against the limit, a refused one too: refusing costs a message.
        if (entries.Size() > max_bank_events)
            spdlog::error("Sound bank \"{}\": it lists {} entries, only the first {} are read", platform::Printable(origin), entries.Size(), max_bank_events);
        // With 5000 entries, indices 0 to 4095 are read.
        const std::size_t read = std::min<std::size_t>(entries.Size(), max_bank_events);
        for (std::size_t index = 0; index < read; ++index)
        {
            std::string problem;
            std::optional<bank_event> event = ReadEvent(entries[static_cast<rapidjson::SizeType>(index)], problem);
            // Only an event that passed ReadEvent reaches the insert, so a refused entry does not
            // reserve its path and a later valid one may use it. Among valid duplicates the first
            // wins.
            if (event && !paths.insert(event->path).second)
            {
                problem = fmt::format("\"{}\" is already an event of this bank", platform::Printable(event->path));
                event.reset();
            }
            if (event)
                manifest.events.push_back(std::move(*event));
            else
                refusals.Refuse(fmt::format("event {}", index), problem);
        }
        // A list that is empty or wholly refused still gives a manifest, one without events, which
        // callers can tell from the nothing returned above.
        return manifest;
    }

    std::optional<bank_manifest> ReadBankManifestFile(const std::string& path)
    {
        std::string text;
        if (const std::string error = platform::ReadWholeFile(path, text, max_bank_bytes); !error.empty())
        {
            spdlog::error("Sound bank \"{}\" not loaded: the file cannot be read: {}", platform::Printable(path), error);
            return std::nullopt;
        }
        // The text dies with this call, but the events hold strings of their own. The path doubles
        // as the origin in log messages.
        return ReadBankManifest(text, path);
    }
}
