#pragma once
#include "editor/imgui_system.h"

#include <deque>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

// What the Asset Browser decides, apart from its widgets: icons, the folder trail, which files
// open, new folder names and copying dropped files in.
namespace corvane::editor
{
    namespace asset_glyph
    {
        inline constexpr const char* picture = "\uF1C5";
        inline constexpr const char* code = "\uF1C9";
        inline constexpr const char* model = "\uF535";
        inline constexpr const char* sound = "\uF1C7";
        inline constexpr const char* text = "\uF1C2";
        inline constexpr const char* font = "\uF031";
        inline constexpr const char* prefab = "\uF1B3";
        inline constexpr const char* unknown = "\uF06A";
        inline constexpr const char* folder = "\uF07B";
        inline constexpr const char* open_folder = "\uF07C";
        inline constexpr const char* separator = "\uF054";
    }

    // The glyph of a file by its extension (".png", case as written); `unknown` for others.
    const char* FileIcon(const std::string& extension);

    // Puts the folders from `root` down to `path` itself in front of the trail: with the root
    // "../../resources", "../../resources/models/nui" gives resources, models, nui. A path
    // outside the root gives its folders up to the first one named.
    void BuildTrail(const std::filesystem::path& path, const std::filesystem::path& root, std::deque<folder_record>& trail);

    // A ".json" file with the entity table of a scene beside it, or in a folder of its name,
    // is a scene; configuration, entity tables and other JSON are not.
    bool IsSceneFile(const std::filesystem::path& file);

    // `name` as a new folder inside `parent`; none when the name would leave the folder or is
    // no name at all (empty, ".", "..", separators).
    std::optional<std::filesystem::path> NewFolderPath(const std::filesystem::path& parent, const std::string& name);

    // Copies dropped files into `folder` under their own names, a file of that name replaced
    // the way saves replace files (a copy that fails leaves it whole, and is logged). Folders are
    // skipped, and anything else that is not a regular file (a pipe, device or socket) is refused
    // without being opened, as is a file longer than the engine reads as its kind. A quit request
    // ends the copying between chunks, leaving no part of a copy behind. DDS files copied into
    // `textures_folder` are returned as texture entries to register.
    std::vector<texture_entry> CopyDroppedFiles(const std::vector<std::filesystem::path>& dropped, const std::filesystem::path& folder,
                                                const std::filesystem::path& textures_folder);
}
