#include "serialization/scene_list.h"

#include "platform/folder_path.h"
#include "serialization/json_members.h"
#include "serialization/json_reader.h"
#include "serialization/logger.h"

#include <fmt/format.h>

#include <array>
#include <string_view>

namespace corvane::scene
{
    namespace
    {
        constexpr std::size_t members_per_scene = 3;

        std::string_view Text(const rapidjson::Value& value)
        {
            return {value.GetString(), value.GetStringLength()};
        }

        // Why a scene is left out of the list, or empty when it is kept. Its files may only be
        // files of the game's own folder: loading a scene opens them and the entity table and
        // texture list beside them, and finishes or sweeps away a save left half done there.
        // A file left empty names none, and nothing is opened for it.
        std::string WhyLeftOut(const rapidjson::Value& name, std::array<std::string_view, members_per_scene> paths, std::string_view resources_folder)
        {
            static constexpr const char* what[members_per_scene] = {"scene file", "entity-info file", "texture list"};
            if (serial::KeyOf(name).find('\0') != std::string_view::npos)
                return "its name holds a NUL character";
            if (std::string fault = platform::PathLimitFault("its name", serial::KeyOf(name).size()); !fault.empty()) return fault;
            for (std::size_t i = 0; i < members_per_scene; ++i)
            {
                const std::string_view path = paths[i];
                // The text after a NUL would be cut off silently: another file would open.
                if (path.find('\0') != std::string_view::npos) return fmt::format("its {} holds a NUL character", what[i]);
                if (std::string fault = platform::PathLimitFault(fmt::format("its {}", what[i]), path.size()); !fault.empty()) return fault;
                if (!path.empty() && !platform::IsPathUnderFolder(path, resources_folder))
                    return fmt::format("its {} \"{}\" is not a path inside \"{}\"", what[i], serial::Printable(path), serial::Printable(resources_folder));
            }
            return {};
        }
    }

    std::vector<instance> ReadSceneList(const std::string& path, std::string_view resources_folder)
    {
        using serial::Logger;
        const std::string shown_path = serial::Printable(path);
        std::vector<instance> scenes;
        // The reader logs a file that cannot be opened or parsed, or whose root is no object.
        constexpr std::size_t max_members = max_listed_scenes * members_per_scene;
        serial::json_reader reader(path, {.elements = max_members, .values = max_members + 1});
        if (!reader.IsLoaded()) return scenes;
        // Members in file order; duplicate names are kept, each counts.
        const auto members = reader.document.MemberBegin();
        const std::size_t member_count = reader.document.MemberCount();

        for (std::size_t first = 0; first + members_per_scene <= member_count; first += members_per_scene)
        {
            const auto& scene_member = members[first];
            const auto& info_member = members[first + 1];
            const auto& textures_member = members[first + 2];
            if (!scene_member.value.IsString() || !info_member.value.IsString() || !textures_member.value.IsString())
            {
                Logger().error("Scene list \"{}\": scene {} has a value that is not a text; the rest of the list is ignored",
                               shown_path, first / members_per_scene);
                break;
            }
            if (const std::string fault = WhyLeftOut(textures_member.name, {Text(scene_member.value), Text(info_member.value), Text(textures_member.value)},
                                                      resources_folder);
                !fault.empty())
            {
                Logger().error("Scene list \"{}\": scene {} (\"{}\") is left out: {}", shown_path, first / members_per_scene,
                               serial::Printable(serial::KeyOf(textures_member.name)), fault);
                continue;
            }
            instance scene{std::string(serial::KeyOf(textures_member.name)), std::string(Text(scene_member.value)),
                           std::string(Text(info_member.value)), std::string(Text(textures_member.value))};
            scenes.push_back(std::move(scene));
        }
        if (member_count % members_per_scene != 0)
            Logger().warn("Scene list \"{}\" ends with an incomplete scene; it is ignored", shown_path);
        return scenes;
    }
}
