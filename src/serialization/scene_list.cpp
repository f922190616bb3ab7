#include "serialization/scene_list.h"

#include "serialization/json_members.h"
#include "serialization/json_reader.h"
#include "serialization/logger.h"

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
    }

    std::vector<instance> ReadSceneList(const std::string& path)
    {
        using serial::Logger;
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
                               path, first / members_per_scene);
                break;
            }
            instance scene{std::string(serial::KeyOf(textures_member.name)), std::string(Text(scene_member.value)),
                           std::string(Text(info_member.value)), std::string(Text(textures_member.value))};
            const bool has_nul = scene.name.find('\0') != std::string::npos || scene.scene_file.find('\0') != std::string::npos ||
                                 scene.entity_info_file.find('\0') != std::string::npos ||
                                 scene.texture_list_file.find('\0') != std::string::npos;
            if (has_nul)
            {
                Logger().error("Scene list \"{}\": scene {} is left out: its name or a path holds a NUL character", path, first / members_per_scene);
                continue;
            }
            scenes.push_back(std::move(scene));
        }
        if (member_count % members_per_scene != 0)
            Logger().warn("Scene list \"{}\" ends with an incomplete scene; it is ignored", path);
        return scenes;
    }
}
