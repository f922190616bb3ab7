/*
 * Turns the JSON text of a texture list into entries and back, and reads such a list from disk
 * within limits the caller sets. All reading ends in ReadTextureListText, which gives up the whole
 * text for a parse fault or a root that is no object, but drops unusable members one by one and
 * counts them. The two functions built on it differ in how a fault travels: ParseTextureList logs
 * it, ReadTextureListFile hands it back beside the text. No state outlives a call.
 */
#include "assets/texture_list.h"

#include "platform/folder_path.h"
#include "platform/json_text.h"
#include "platform/regular_file.h"
#include "serialization/logger.h"

#include <rapidjson/document.h>
#include <rapidjson/prettywriter.h>
#include <rapidjson/stringbuffer.h>

#include <charconv>

#include <fmt/format.h>

namespace corvane::assets
{
    namespace
    {
        constexpr std::string_view blanks = " \t";
        // Room a value gets beyond the path limit for its flag and blanks, before it has been
        // split.
        constexpr std::size_t max_flag_bytes = 32;

        // Returns a view into the caller's text, so that text must outlive the result. Text of
        // blanks alone returns early, since substr would throw on a start of npos.
        std::string_view Trim(std::string_view text)
        {
            const auto first = text.find_first_not_of(blanks);
            if (first == std::string_view::npos) return {};
            return text.substr(first, text.find_last_not_of(blanks) - first + 1);
        }

        // "path flag": the flag is the last word when that is a number.
        texture_entry ReadEntry(std::string name, std::string_view value, std::string_view file_name)
        {
            texture_entry entry{std::move(name)};
            value = Trim(value);
            // The trimmed value cannot end in a blank, so the word after the last one is never
            // empty. "textures/my rock.dds 1" splits into "textures/my rock.dds" and "1"; without
            // the flag the word is "rock.dds", which is no number, and the whole value becomes the
            // path.
            const auto blank = value.find_last_of(blanks);
            if (blank != std::string_view::npos)
            {
                const std::string_view word = value.substr(blank + 1);
                long long flag = 0;
                const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), flag);
                // from_chars stops at the first character that is no digit, so the word must also
                // be used up: "2nd.dds" yields 2 but stays part of the path. A number too large
                // for long long sets an error and is treated the same way.
                if (error == std::errc{} && end == word.data() + word.size())
                {
                    if (flag != 0 && flag != 1)
                        serial::Warn("Texture list \"{}\": \"{}\" has the flag {}, taken as sRGB", serial::Printable(file_name),
                                     serial::Printable(entry.name), flag);
                    // Trimmed again because several blanks may stand between path and flag.
                    entry.path = Trim(value.substr(0, blank));
                    entry.srgb = flag != 0;
                    return entry;
                }
            }
            serial::Warn("Texture list \"{}\": \"{}\" has no sRGB flag after its path; it loads linear", serial::Printable(file_name),
                         serial::Printable(entry.name));
            entry.path = value;
            return entry;
        }
    }

    texture_list_text ReadTextureListText(std::string_view text, std::string_view file_name)
    {
        texture_list_text read;
        std::vector<texture_entry>& entries = read.entries;
        rapidjson::Document document;
        if (const std::string fault = platform::ParseJsonText(document, text); !fault.empty())
        {
            read.fault = "it does not parse (" + fault + ")";
            return read;
        }
        if (!document.IsObject())
        {
            read.fault = "it is no JSON object";
            return read;
        }
        serial::warning_budget warnings("texture list \"" + serial::Printable(file_name) + "\"");
        // By index: rapidjson's member iterators compare ambiguously under C++20.
        const auto members = document.MemberBegin();
        // Counted apart from the other refusals so that one message covers them all after the
        // loop.
        std::size_t not_text = 0;
        for (rapidjson::SizeType i = 0; i < document.MemberCount(); ++i)
        {
            const auto& member = members[i];
            if (!member.value.IsString())
            {
                ++not_text;
                continue;
            }
            const std::string_view name{member.name.GetString(), member.name.GetStringLength()};
            const std::string_view value{member.value.GetString(), member.value.GetStringLength()};
            // A texture name is a key, and its path a file: neither may be longer than a path.
            // The value holds the flag after the path, and maybe blanks.
            std::string too_long = platform::PathLimitFault("its name", name.size());
            // A coarse check before anything is split: a value of max_path_bytes + 32 bytes still
            // passes, one byte more is refused.
            if (too_long.empty() && value.size() > platform::max_path_bytes + max_flag_bytes) too_long = platform::PathLimitFault("its path", value.size());
            if (too_long.empty())
            {
                texture_entry entry = ReadEntry(std::string(name), value, file_name);
                // The exact check, possible only now that the flag is cut off. A value without a
                // flag that is a few bytes over the path limit passes the coarse check and is
                // caught here.
                too_long = platform::PathLimitFault("its path", entry.path.size());
                if (too_long.empty())
                {
                    // Entries keep the order of the file, and this loop does not merge repeated
                    // names.
                    entries.push_back(std::move(entry));
                    continue;
                }
            }
            ++read.left_out;
            serial::Warn("Texture list \"{}\": \"{}\" is refused: {}", serial::Printable(file_name), serial::Printable(name), too_long);
        }
        if (not_text)
            serial::Logger().warn("Texture list \"{}\": {} members are not texts and are skipped", serial::Printable(file_name), not_text);
        read.left_out += not_text;
        return read;
    }

    std::vector<texture_entry> ParseTextureList(std::string_view text, std::string_view file_name)
    {
        texture_list_text read = ReadTextureListText(text, file_name);
        if (!read.fault.empty()) serial::Logger().warn("Texture list \"{}\" lists nothing: {}", serial::Printable(file_name), read.fault);
        // A member of a local is not moved implicitly on return, so without std::move the vector
        // would be copied. After a fault it is empty.
        return std::move(read.entries);
    }

    texture_list_file ReadTextureListFile(const std::string& path, std::size_t max_bytes, std::size_t max_entries)
    {
        texture_list_file list;
        platform::regular_file file(path);
        // Checked before the text is sized, so an oversized file costs no memory. It counts as
        // opened, which lets the caller tell a refused list from an unreadable one.
        if (file.IsOpen() && file.Size() > max_bytes)
        {
            list.opened = true;
            list.fault = fmt::format("it is {} bytes long, more than the {} a list may be", file.Size(), max_bytes);
            return list;
        }
        list.text.resize(file.Size());
        if (!file.IsOpen() || !file.ReadExactly(list.text.data(), list.text.size()))
        {
            list.fault = file.Error();
            list.text.clear();
            return list;
        }
        list.opened = true;
        list.read = ReadTextureListText(list.text, path);
        // A fault of the text is lifted to the file's own, so callers need to test only one. The
        // limit counts accepted entries, not members left out: with a limit of 4096, 4096 entries
        // pass and 4097 empty the list.
        if (!list.read.fault.empty()) list.fault = list.read.fault;
        else if (list.read.entries.size() > max_entries)
        {
            list.fault = fmt::format("it names {} textures, more than the {} a list may name", list.read.entries.size(), max_entries);
            list.read.entries.clear();
        }
        return list;
    }

    std::string WriteTextureList(const std::vector<texture_entry>& entries)
    {
        rapidjson::StringBuffer buffer;
        rapidjson::PrettyWriter<rapidjson::StringBuffer> writer(buffer);
        writer.SetIndent(' ', 4);
        writer.StartObject();
        for (const texture_entry& entry : entries)
        {
            writer.Key(entry.name.data(), static_cast<rapidjson::SizeType>(entry.name.size()));
            // The flag is written even when it is 0, so ReadEntry finds it after the last blank
            // whatever the path holds: "a b.dds" as sRGB becomes "a b.dds 1".
            const std::string value = entry.path + " " + std::to_string(int{entry.srgb});
            writer.String(value.data(), static_cast<rapidjson::SizeType>(value.size()));
        }
        writer.EndObject();
        return {buffer.GetString(), buffer.GetSize()};
    }
}
