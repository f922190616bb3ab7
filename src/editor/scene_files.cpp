#include "editor/scene_files.h"

#include "editor/asset_browser.h"
#include "editor/imgui_system.h"
#include "platform/regular_file.h"
#include "serialization/archetype_section.h"
#include "serialization/bookkeeping_keys.h"
#include "serialization/json_reader.h"

#include <fmt/format.h>
#include <rapidjson/filereadstream.h>
#include <rapidjson/reader.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string_view>
#include <system_error>

namespace corvane::editor
{
    namespace
    {
        namespace fs = std::filesystem;
        namespace keys = corvane::serial::keys;

        // A save writes its temporary files, backups and journal beside each file it replaces,
        // under that file's name followed by "." and the process id, "." and a count, and a
        // suffix: a name that fits only without them would fail half-way through the save.
        constexpr std::size_t side_name_room = 32;
        // Names longer than this are cut short where a message shows them.
        constexpr std::size_t shown_name_length = 40;

        bool HasSection(const std::string& path, const char* key, bool must_be_list)
        {
            // Scene and prefab files alike: what a world could hold, so a huge file is refused early.
            corvane::serial::json_reader file(path, corvane::serial::ArchetypeFileLimits());
            const rapidjson::Value* section = file.FindSection(key);
            return section && (!must_be_list || section->IsArray());
        }

        // The verdict of IsSceneFile from the parser's events, keeping nothing of the file: the
        // root is an object whose first "Entities" member is a list, and the whole text parses.
        // The parse stops as soon as the answer is no.
        struct entities_probe : rapidjson::BaseReaderHandler<rapidjson::UTF8<>, entities_probe>
        {
            unsigned depth = 0;
            bool entities_seen = false;
            bool at_entities = false;
            bool entities_list = false;

            bool Value(bool is_list)
            {
                if (!at_entities) return true;
                at_entities = false;
                entities_list = is_list;
                return is_list;
            }
            bool Enter(bool is_list)
            {
                if (depth == 0 && is_list) return false;
                return Value(is_list) && ++depth <= corvane::serial::json_reader::max_depth;
            }
            bool Default() { return depth > 0 && Value(false); }
            bool Key(const char* text, rapidjson::SizeType length, bool)
            {
                if (depth == 1 && !entities_seen && std::string_view(text, length) == keys::entities) entities_seen = at_entities = true;
                return true;
            }
            bool StartObject() { return Enter(false); }
            bool StartArray() { return Enter(true); }
            bool EndObject(rapidjson::SizeType) { return --depth, true; }
            bool EndArray(rapidjson::SizeType) { return --depth, true; }
        };

        struct file_closer
        {
            void operator()(std::FILE* file) const { std::fclose(file); }
        };

        // IsSceneFile's verdict on what a file holds, for a file that only shares a scene's name:
        // streamed within the JSON reader's size limit, without a message and without building
        // a document, so that a huge file there costs one pass and no memory to speak of.
        bool ParsesAsScene(const std::string& path)
        {
            corvane::platform::regular_file file(path);
            if (!file.IsOpen() || !corvane::platform::SizeFault(file.Size(), corvane::serial::json_reader::max_file_size).empty()) return false;
            const int copy = ::dup(file.Descriptor());
            std::unique_ptr<std::FILE, file_closer> stream(copy >= 0 ? ::fdopen(copy, "rb") : nullptr);
            if (!stream)
            {
                if (copy >= 0) ::close(copy);
                return false;
            }
            char buffer[65536];
            rapidjson::FileReadStream text(stream.get(), buffer, sizeof buffer);
            entities_probe probe;
            rapidjson::Reader reader;
            const rapidjson::ParseResult result = reader.Parse<rapidjson::kParseIterativeFlag | rapidjson::kParseValidateEncodingFlag>(text, probe);
            return !result.IsError() && probe.entities_list;
        }

        // Whether the editor opens `file` as a scene by its name: the Asset Browser's rule. The
        // game loads only the scenes its list names.
        bool OpenedAsScene(const fs::path& file) { return IsSceneFileName(file.filename().string()) && IsSceneFile(file); }

        const char* KindName(i32 kind) { return kind == entity_info_kind ? "entity table" : "texture list"; }

        bool Exists(const fs::path& path)
        {
            std::error_code failure;
            return fs::exists(path, failure);
        }

        fs::path FolderOf(const fs::path& file) { return file.parent_path().empty() ? fs::path(".") : file.parent_path(); }

        bool SameFile(const std::string& a, const std::string& b) { return !a.empty() && !b.empty() && ResolvedPath(a) == ResolvedPath(b); }

        std::string Shortened(const std::string& name)
        {
            return name.size() <= shown_name_length ? name : name.substr(0, shown_name_length) + "...";
        }

        // The companion of `kind` of scene file `scene` in the scene's own folder [0] and beside
        // the scene file [1].
        std::array<std::string, 2> Layouts(const fs::path& scene, i32 kind)
        {
            const std::string name = scene.filename().string();
            const fs::path folder = FolderOf(scene);
            return {imgui_system::MakeScenePath((folder / SceneBaseName(name)).string(), name, kind),
                    imgui_system::MakeScenePath(folder.string(), name, kind)};
        }

        const scene::instance* ListedScene(const std::string& scene_file, std::span<const scene::instance> listed)
        {
            for (const scene::instance& scene : listed)
                if (scene.name != scene::editor_scene && SameFile(scene.scene_file, scene_file)) return &scene;
            return nullptr;
        }

        const std::string& OfKind(const scene_companions& companions, i32 kind)
        {
            return kind == entity_info_kind ? companions.entity_info : companions.texture_list;
        }

        // Whether the scene file `scene` reads `companion` as its file of `kind`, now or once
        // the companion exists: a scene outside the scene list reads its own folder's first.
        bool WouldRead(const fs::path& scene, const std::string& companion, i32 kind, std::span<const scene::instance> listed)
        {
            if (SameFile(OfKind(SceneCompanions(scene.string(), listed), kind), companion)) return true;
            return !ListedScene(scene.string(), listed) && SameFile(Layouts(scene, kind)[0], companion);
        }

        // A scene other than `target` that reads `companion` (of `kind`) as its own: one the
        // scene list names, or a scene file of the base name `base` in the folders it could be
        // read from (beside it, and above it when its folder bears that name).
        std::string SceneReading(const fs::path& companion, i32 kind, const std::string& base, const fs::path& target,
                                 std::span<const scene::instance> listed)
        {
            for (const scene::instance& scene : listed)
            {
                const std::string& file = kind == entity_info_kind ? scene.entity_info_file : scene.texture_list_file;
                if (scene.name != scene::editor_scene && !SameFile(scene.scene_file, target.string()) && SameFile(file, companion.string()))
                    return scene.scene_file;
            }
            std::vector<fs::path> folders{FolderOf(companion)};
            if (folders.front().filename() == base) folders.push_back(FolderOf(folders.front()));
            for (const fs::path& folder : folders)
            {
                std::error_code failure;
                for (fs::directory_iterator entry(folder, failure), end; !failure && entry != end; entry.increment(failure))
                {
                    const std::string name = entry->path().filename().string();
                    if (SceneBaseName(name) != base || SameFile(entry->path().string(), target.string())) continue;
                    // Only a file the editor opens as a scene counts here (the game opens only
                    // the listed ones, above): a backup copy such as "LevelTwo.json.bak" reads
                    // nothing, whatever it holds.
                    std::error_code unreadable;
                    if (!entry->is_regular_file(unreadable) || !OpenedAsScene(entry->path()) || !ParsesAsScene(entry->path().string())) continue;
                    if (WouldRead(entry->path(), companion.string(), kind, listed)) return entry->path().string();
                }
            }
            return {};
        }

        // The scene whose entity table or texture list `file` is, as a message names it ("the
        // texture list of the scene LevelTwo.json"); empty when it is neither.
        std::string CompanionOwner(const fs::path& file, std::span<const scene::instance> listed)
        {
            const std::string name = file.filename().string();
            for (const i32 kind : {entity_info_kind, texture_list_kind})
            {
                // What the scene's name is followed by in the file's name ("_EntityInfo.json").
                const std::string ending = fs::path(imgui_system::MakeScenePath("", "", kind)).filename().string();
                if (name.size() <= ending.size() || !name.ends_with(ending)) continue;
                const std::string owner = SceneReading(file, kind, name.substr(0, name.size() - ending.size()), fs::path(), listed);
                if (owner.empty()) continue;
                // From where the file is: a saved scene's own folder lies below the scene.
                std::error_code failure;
                const fs::path from = fs::absolute(FolderOf(file), failure).lexically_normal();
                const fs::path shown = fs::absolute(owner, failure).lexically_normal().lexically_relative(from);
                return fmt::format("the {} of the scene {}", KindName(kind), shown.string());
            }
            return {};
        }

        // Whether `folder` holds anything but the companions of the scene file `file_name` (and
        // the side files of their saves).
        bool HoldsOtherFiles(const fs::path& folder, const std::string& file_name)
        {
            const std::string own[] = {fs::path(imgui_system::MakeScenePath("", file_name, entity_info_kind)).filename().string(),
                                       fs::path(imgui_system::MakeScenePath("", file_name, texture_list_kind)).filename().string()};
            std::error_code failure;
            for (fs::directory_iterator entry(folder, failure), end; !failure && entry != end; entry.increment(failure))
            {
                const std::string name = entry->path().filename().string();
                const bool scenes_own = std::any_of(std::begin(own), std::end(own), [&](const std::string& file) {
                    return name == file || (name.starts_with(file) && name[file.size()] == '.');
                });
                if (!scenes_own) return true;
            }
            return failure.value() != 0;
        }

        // Why names of the files a save writes (and the folders it makes) do not fit the file
        // system of `target`'s folder, or empty when they do.
        std::string NameTooLong(const fs::path& target, std::span<const fs::path> written)
        {
            fs::path existing = fs::absolute(FolderOf(target));
            while (!Exists(existing) && existing.has_relative_path()) existing = existing.parent_path();
            const long name_limit = ::pathconf(existing.c_str(), _PC_NAME_MAX);
            const long path_limit = ::pathconf(existing.c_str(), _PC_PATH_MAX);
            const std::size_t name_max = name_limit > 0 ? static_cast<std::size_t>(name_limit) : NAME_MAX;
            const std::size_t path_max = path_limit > 0 ? static_cast<std::size_t>(path_limit) : PATH_MAX;
            std::size_t excess = 0;
            for (const fs::path& file : written)
            {
                const std::size_t name = file.filename().string().size() + side_name_room;
                const std::size_t folder = file.parent_path().filename().string().size();
                const std::size_t whole = fs::absolute(file).string().size() + side_name_room + 1;
                excess = std::max({excess, name > name_max ? name - name_max : 0, folder > name_max ? folder - name_max : 0,
                                   whole > path_max ? whole - path_max : 0});
            }
            if (excess == 0) return {};
            return fmt::format("Cannot save as {}: the name is {} characters too long for the file system here", Shortened(target.filename().string()),
                               excess);
        }
    }

    std::string ShownPath(const std::filesystem::path& file, const std::filesystem::path& folder)
    {
        std::error_code failure;
        const fs::path inside = fs::absolute(file, failure).lexically_normal().lexically_relative(fs::absolute(folder, failure).lexically_normal());
        if (failure || inside.empty() || *inside.begin() == "..") return file.lexically_normal().string();
        return inside.string();
    }

    fs::path ResolvedPath(const std::string& path)
    {
        std::error_code failure;
        fs::path resolved = fs::weakly_canonical(path, failure);
        return failure ? fs::absolute(path, failure).lexically_normal() : resolved;
    }

    std::string SceneBaseName(const std::string& file_name)
    {
        const auto at = file_name.find(scene_extension);
        return at == std::string::npos ? file_name : file_name.substr(0, at);
    }

    bool IsSceneFileName(const std::string& file_name) { return SceneBaseName(file_name).append(scene_extension) == file_name; }

    std::string SavedFileName(const std::string& typed, std::string_view extension)
    {
        if (extension.empty() || typed.find(extension) != std::string::npos) return typed;
        return std::string(typed).append(extension);
    }

    bool IsSceneFile(const std::string& path) { return HasSection(path, keys::entities, true); }

    scene_companions SceneCompanions(const std::string& path, std::span<const scene::instance> listed)
    {
        const fs::path scene(path);
        const std::array<std::string, 2> layouts[] = {Layouts(scene, entity_info_kind), Layouts(scene, texture_list_kind)};
        std::size_t at[2] = {0, 0};
        std::error_code failure;
        if (fs::is_regular_file(scene, failure))
        {
            auto found = [](const std::array<std::string, 2>& candidates) -> int {
                for (int i = 0; i < 2; ++i)
                    if (Exists(candidates[i])) return i;
                return -1;
            };
            const int entity = found(layouts[0]), textures = found(layouts[1]);
            at[0] = static_cast<std::size_t>(entity >= 0 ? entity : std::max(textures, 0));
            at[1] = static_cast<std::size_t>(textures >= 0 ? textures : std::max(entity, 0));
        }
        scene_companions companions{layouts[0][at[0]], layouts[1][at[1]], {}};
        if (const scene::instance* entry = ListedScene(path, listed))
        {
            if (!entry->entity_info_file.empty()) companions.entity_info = entry->entity_info_file;
            if (!entry->texture_list_file.empty()) companions.texture_list = entry->texture_list_file;
        }
        for (int kind = 0; kind < 2; ++kind)
            for (const std::string& candidate : layouts[kind])
                if (Exists(candidate) && !SameFile(candidate, kind == 0 ? companions.entity_info : companions.texture_list))
                    companions.unread.push_back(candidate);
        return companions;
    }

    std::string OwnSceneFileAmong(std::span<const std::string> written, const scene::instance& own)
    {
        for (const std::string& file : written)
            for (const std::string* own_file : {&own.scene_file, &own.entity_info_file, &own.texture_list_file})
                if (SameFile(file, *own_file)) return file;
        return {};
    }

    std::string SceneSaveRefusal(const std::string& path, std::span<const scene::instance> listed)
    {
        const fs::path target(path);
        const std::string name = target.filename().string();
        const fs::path folder = FolderOf(target);
        auto shown = [&](const fs::path& file) { return ShownPath(file, folder); };
        std::error_code failure;

        // An existing file is named by what it is: typed as "LevelTwo.texture", the name is a
        // level's texture list, not a scene to be made in a folder of that name.
        const std::string owner = Exists(target) && !fs::is_directory(target, failure) ? CompanionOwner(target, listed) : std::string{};
        if (!IsSceneFileName(name))
        {
            if (!owner.empty()) return fmt::format("Cannot save as {}: the name is taken by {}", Shortened(name), owner);
            return fmt::format("Cannot save as {}: a scene is saved only under a name that ends in .json, with no other .json in it",
                               Shortened(name));
        }

        const scene_companions companions = SceneCompanions(path, listed);
        const fs::path scene_folder = folder / SceneBaseName(name);
        {
            const fs::path written[] = {target, companions.entity_info, companions.texture_list};
            if (std::string refusal = NameTooLong(target, written); !refusal.empty()) return refusal;
        }

        if (fs::exists(target, failure))
        {
            if (fs::is_directory(target, failure)) return fmt::format("Cannot save as {}: it is a folder, not a scene file", name);
            if (!owner.empty()) return fmt::format("Cannot save as {}: the name is taken by {}", name, owner);
            if (!fs::is_regular_file(target, failure) || !IsSceneFile(path))
                return fmt::format("Cannot save as {}: it is not a scene file, and saving the scene over it would destroy it", name);
        }

        // A scene already there that the game or the editor loads reads the companions that
        // exist: saving it writes them as its own, whoever else reads them too.
        const bool target_reads = Exists(target) && (ListedScene(path, listed) || OpenedAsScene(target));
        for (const i32 kind : {entity_info_kind, texture_list_kind})
        {
            const fs::path companion = OfKind(companions, kind);
            const fs::path companion_folder = FolderOf(companion);
            if (fs::exists(companion_folder, failure) && !fs::is_directory(companion_folder, failure))
            {
                // Typed as "LevelTwo.texture", the name gained ".json": the file is named by what it is.
                const std::string owner = CompanionOwner(companion_folder, listed);
                return fmt::format("Cannot save as {}: {} is a file where the scene's folder would go{}", name, shown(companion_folder),
                                   owner.empty() ? std::string{} : " (it is " + owner + ")");
            }
            if (fs::exists(companion, failure) && !fs::is_regular_file(companion, failure))
                return fmt::format("Cannot save as {}: its {} {} is not a file", name, KindName(kind), shown(companion));
            if (target_reads && Exists(companion)) continue;
            if (const std::string other = SceneReading(companion, kind, SceneBaseName(name), target, listed); !other.empty())
                return fmt::format("Cannot save as {}: its {} {} is the scene {}'s", name, KindName(kind), shown(companion), shown(other));
        }

        // A folder named like the scene that is not its own (the game's textures, for a name
        // typed as "textures") must not take the scene's files.
        const bool into_scene_folder = SameFile(FolderOf(companions.entity_info).string(), scene_folder.string()) ||
                                       SameFile(FolderOf(companions.texture_list).string(), scene_folder.string());
        if (into_scene_folder && fs::is_directory(scene_folder, failure) && !Exists(companions.entity_info) && !Exists(companions.texture_list) &&
            HoldsOtherFiles(scene_folder, name))
            return fmt::format("Cannot save as {}: {} is a folder of other files, not the scene's own", name, shown(scene_folder));
        return {};
    }

    std::string PrefabSaveRefusal(const std::string& path)
    {
        const fs::path target(path);
        const std::string name = target.filename().string();
        {
            const fs::path written[] = {target};
            if (std::string refusal = NameTooLong(target, written); !refusal.empty()) return refusal;
        }
        std::error_code failure;
        if (!fs::exists(target, failure)) return {};
        if (fs::is_directory(target, failure)) return fmt::format("Cannot save prefabs as {}: it is a folder", name);
        if (!fs::is_regular_file(target, failure) || !HasSection(path, keys::prefabs, false))
            return fmt::format("Cannot save prefabs as {}: it is not a prefab file, and saving over it would destroy it", name);
        return {};
    }
}
