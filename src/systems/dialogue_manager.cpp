/*
 * Turns dialogue files into lists of lines and keeps them in a map by dialogue name. LoadAll
 * passes each listed name to LoadFile, which reads the file within a size limit, has ParseDialogue
 * build the lines, logs what went wrong and stores the result. ParseDialogue touches no shared
 * state: it reports trouble through the problem text and leaves the logging to its caller. Find
 * then looks lines up in the map that LoadFile fills.
 */
#include "systems/dialogue_manager.h"

#include "platform/json_text.h"
#include "platform/quit_request.h"
#include "platform/regular_file.h"

#include <rapidjson/document.h>
#include <spdlog/spdlog.h>

namespace corvane::dialogue
{
    namespace
    {
        constexpr std::string_view jump_unit_code = "JT";

        // Counts the values that were not strings, which read as empty.
        std::string Text(const rapidjson::Value& value, u32& not_strings)
        {
            // The explicit length keeps text that contains a null character whole.
            if (value.IsString()) return {value.GetString(), value.GetStringLength()};
            ++not_strings;
            return {};
        }
    }

    parse_result ParseDialogue(std::string_view json)
    {
        parse_result result;
        rapidjson::Document document;
        if (const std::string fault = platform::ParseJsonText(document, json); !fault.empty())
        {
            result.problem = fmt::format("it does not parse: {}", fault);
            return result;
        }
        if (!document.IsObject())
        {
            result.problem = "its top level is not an object";
            return result;
        }

        u32 not_strings = 0;
        const rapidjson::SizeType count = document.MemberCount();
        const auto members = document.MemberBegin();
        // Only whole groups are read: with 7 members, first takes 0 and 3, then 6 + 3 > 7 ends the
        // loop and one member is left over.
        for (rapidjson::SizeType first = 0; first + 3 <= count; first += 3)
        {
            const auto& tag = members[first];
            const auto& camera = members[first + 1];
            const auto& words = members[first + 2];
            line read;
            read.sound_tag = Text(tag.value, not_strings);
            read.camera_name = Text(camera.value, not_strings);
            read.text = Text(words.value, not_strings);
            // The speaker is in the third member's name, not its value; a code other than "JT"
            // gives 0, with no problem reported.
            const std::string_view code(words.name.GetString(), words.name.GetStringLength());
            read.speaker = code == jump_unit_code ? 1 : 0;
            result.lines.push_back(std::move(read));
        }
        // One problem is reported at most, and values that are not strings come before leftover
        // members. The lines already read are kept in both cases.
        if (not_strings > 0) result.problem = fmt::format("{} values are not strings and read as empty", not_strings);
        else if (count % 3 != 0) result.problem = fmt::format("the last {} members make no whole line and are left out", count % 3);
        return result;
    }

    manager& manager::GetInstance()
    {
        static manager dialogues;
        return dialogues;
    }

    void manager::LoadFile(const std::string& path, const std::string& dialogue_name)
    {
        std::string contents;
        // Returning here leaves a dialogue loaded earlier under this name as it was.
        if (const std::string error = platform::ReadWholeFile(path, contents, max_file_bytes); !error.empty())
        {
            spdlog::error("Dialogue \"{}\" not loaded: \"{}\" cannot be read: {}", dialogue_name, path, error);
            return;
        }
        parse_result read = ParseDialogue(contents);
        if (read.lines.empty() && !read.problem.empty())
            spdlog::error("Dialogue \"{}\" has no lines: \"{}\": {}", dialogue_name, path, read.problem);
        else if (!read.problem.empty())
            spdlog::warn("Dialogue \"{}\" from \"{}\": {}", dialogue_name, path, read.problem);
        // Reached after a failed parse too, so the name then maps to an empty list and Find
        // returns a pointer to it, not null.
        m_dialogues[dialogue_name] = std::move(read.lines);
    }

    void manager::LoadAll(const std::string& folder)
    {
        for (std::size_t i = 0; i < std::size(dialogue_names); ++i)
        {
            // Asked to quit meanwhile: the game ends before any dialogue is played.
            if (platform::QuitRequested())
            {
                // The count i is of files tried, including those that failed to load.
                spdlog::info("Dialogue loading stopped after {} of {} files: asked to quit", i, std::size(dialogue_names));
                return;
            }
            LoadFile(folder + "/" + dialogue_names[i] + ".dialogue", dialogue_names[i]);
        }
    }

    const std::vector<line>* manager::Find(const std::string& dialogue_name) const
    {
        // A lookup with find adds no entry for an unknown name, as operator[] would. The pointer
        // returned stays valid when other dialogues are added, but loading the same name again
        // changes the lines behind it.
        const auto found = m_dialogues.find(dialogue_name);
        return found == m_dialogues.end() ? nullptr : &found->second;
    }
}
