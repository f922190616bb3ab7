#include "editor/scene_files.h"

#include "editor/imgui_system.h"
#include "serialization/bookkeeping_keys.h"
#include "serialization/json_reader.h"

#include <fmt/format.h>

#include <filesystem>
#include <system_error>

namespace corvane::editor
{
    namespace
    {
        namespace fs = std::filesystem;
        namespace keys = corvane::serial::keys;

        bool HasSection(const std::string& path, const char* key, bool must_be_list)
        {
            corvane::serial::json_reader file(path);
            const rapidjson::Value* section = file.FindSection(key);
            return section && (!must_be_list || section->IsArray());
        }

        const char* KindName(i32 kind) { return kind == entity_info_kind ? "entity table" : "texture list"; }

        // A scene file of `folder` whose entity table or texture list (of `kind`) would be
        // `companion`: the scene files share the companion's base name, and one in the
        // companion's own folder reads it only while its own scene folder lacks one.
        std::string SceneReading(const fs::path& companion, const fs::path& folder, const std::string& base, const fs::path& target, i32 kind)
        {
            std::error_code failure;
            for (fs::directory_iterator entry(folder, failure), end; !failure && entry != end; entry.increment(failure))
            {
                const std::string name = entry->path().filename().string();
                if (entry->path().lexically_normal() == target.lexically_normal() || SceneBaseName(name) != base) continue;
                std::error_code unreadable;
                if (!entry->is_regular_file(unreadable) || !IsSceneFile(entry->path().string())) continue;
                const std::string own = imgui_system::MakeScenePath((folder / base).string(), name, kind);
                if (own == companion.string() || !fs::exists(own, unreadable)) return entry->path().string();
            }
            return {};
        }
    }

    std::string SceneBaseName(const std::string& file_name)
    {
        const auto at = file_name.find(".json");
        return at == std::string::npos ? file_name : file_name.substr(0, at);
    }

    bool IsSceneFile(const std::string& path) { return HasSection(path, keys::entities, true); }

    std::string SceneSaveRefusal(const std::string& path)
    {
        const fs::path target(path);
        const std::string name = target.filename().string();
        const fs::path folder = target.parent_path().empty() ? fs::path(".") : target.parent_path();
        auto shown = [&](const fs::path& file) { return file.lexically_relative(folder).string(); };
        std::error_code failure;

        if (fs::exists(target, failure))
        {
            if (fs::is_directory(target, failure)) return fmt::format("Cannot save as {}: it is a folder, not a scene file", name);
            if (!fs::is_regular_file(target, failure) || !IsSceneFile(path))
                return fmt::format("Cannot save as {}: it is not a scene file, and saving the scene over it would destroy it", name);
        }

        const std::string base = SceneBaseName(name);
        const fs::path scene_folder = folder / base;
        if (fs::exists(scene_folder, failure) && !fs::is_directory(scene_folder, failure))
            return fmt::format("Cannot save as {}: {} is a file where the scene's folder would go", name, shown(scene_folder));

        for (const i32 kind : {entity_info_kind, texture_list_kind})
        {
            const fs::path companion = imgui_system::MakeScenePath(scene_folder.string(), name, kind);
            if (fs::exists(companion, failure) && !fs::is_regular_file(companion, failure))
                return fmt::format("Cannot save as {}: its {} {} is not a file", name, KindName(kind), shown(companion));
            for (const fs::path& where : {folder, scene_folder})
            {
                const std::string other = SceneReading(companion, where, base, target, kind);
                if (!other.empty())
                    return fmt::format("Cannot save as {}: its {} {} is the scene {}'s", name, KindName(kind), shown(companion), shown(other));
            }
        }
        return {};
    }

    std::string PrefabSaveRefusal(const std::string& path)
    {
        const fs::path target(path);
        const std::string name = target.filename().string();
        std::error_code failure;
        if (!fs::exists(target, failure)) return {};
        if (fs::is_directory(target, failure)) return fmt::format("Cannot save prefabs as {}: it is a folder", name);
        if (!fs::is_regular_file(target, failure) || !HasSection(path, keys::prefabs, false))
            return fmt::format("Cannot save prefabs as {}: it is not a prefab file, and saving over it would destroy it", name);
        return {};
    }
}
