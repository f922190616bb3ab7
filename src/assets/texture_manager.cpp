/*
 * Decides which texture files go to the asset manager and under which key, and records them in
 * lists. Entries come from a list file through LoadTextureList and TakeEntries, which open only
 * files inside the resources folder, or from a folder scan through LoadAllTextures and
 * LoadTexture, which derive the key from the file name and load as sRGB. Both routes can add to
 * the editor list, and both look for a quit request between files, keeping what is already loaded.
 * A scan that runs to its end finishes by saving the catalogue.
 */
#include "assets/texture_manager.h"

#include "assets/asset_manager.h"
#include "assets/graphics_context.h"
#include "platform/folder_path.h"
#include "platform/json_text.h"
#include "platform/quit_request.h"
#include "serialization/logger.h"

#include <algorithm>
#include <set>

namespace corvane
{
    namespace fs = std::filesystem;

    namespace
    {
        constexpr std::string_view mirrored_mark = "_Mirrored";

        // Folders compare element by element; a trailing separator must not make "a/b/" differ
        // from "a/b".
        fs::path Normal(const fs::path& folder)
        {
            // Works on the text alone: links are not resolved and the folder need not exist.
            // "a/./b/../c/" becomes "a/c/" here, and the next line cuts that to "a/c".
            fs::path normal = folder.lexically_normal();
            if (!normal.empty() && !normal.has_filename()) normal = normal.parent_path();
            return normal;
        }

        void SayLoadStopped(const std::string& what, std::size_t done, std::size_t all)
        {
            serial::Logger().info("{}: loading stopped after {} of {} textures, the program is closing", serial::Printable(what), done, all);
        }
    }

    std::string TextureKey(const std::string& name)
    {
        if (name.find(mirrored_mark) == std::string::npos) return name;
        // The cut is at the last underscore, not at the mark: "Rock_Mirrored" gives "Rock", but
        // "Rock_Mirrored_2" gives "Rock_Mirrored". The mark holds an underscore itself, so rfind
        // finds one.
        return name.substr(0, name.rfind('_'));
    }

    std::vector<std::pair<std::string, std::string>> FindTextureFiles(const fs::path& folder)
    {
        std::vector<std::pair<std::string, std::string>> found;
        const fs::path root = Normal(folder);
        const fs::path skybox = root / texture_manager::skybox_folder_name;
        std::error_code error;
        // With an error code the walk does not throw: a missing folder sets it at once, the loop
        // is skipped and the message below reports it.
        fs::recursive_directory_iterator walk(folder, fs::directory_options::skip_permission_denied, error);
        for (; !error && walk != fs::recursive_directory_iterator(); walk.increment(error))
        {
            const fs::path& file = walk->path();
            // Kept apart from the walk's own error, so a file whose kind cannot be told is skipped
            // without ending the scan.
            std::error_code kind_error;
            if (!walk->is_regular_file(kind_error) || file.extension() != ".dds") continue;
            const fs::path parent = Normal(file.parent_path());
            // Only the immediate parent counts: a file in a sub-folder of the sky-box folder is
            // still found.
            if (parent == root || parent == skybox) continue;
            found.emplace_back(file.stem().string(), file.string());
        }
        if (error)
            serial::Logger().error("The textures folder \"{}\" could not be scanned to its end: {}", serial::Printable(folder.string()),
                                   error.message());
        // Directory order is unspecified, and LoadTexture lets the first file of a key win.
        // Sorting makes that choice repeatable: of "a/rock.dds" and "b/rock.dds", the one in "a"
        // is taken.
        std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.second < b.second; });
        return found;
    }

    texture_manager& texture_manager::GetInstance()
    {
        static texture_manager instance(asset_manager::GetInstance());
        return instance;
    }

    // The paths are copied from the parameter rather than moved, because the later initialisers
    // still read it. Nothing is read from disk here, and the asset manager must outlive this
    // object, which holds only a reference.
    texture_manager::texture_manager(corvane::asset_manager& assets, fs::path resources)
        : asset_manager(assets)
        , resources_folder(resources)
        , catalogue_path(resources / catalogue_file)
        , textures_folder(resources / textures_folder_name)
    {
    }

    void texture_manager::LoadTextureList(const std::string& path, bool editor)
    {
        assets::texture_list_file list = assets::ReadTextureListFile(path, max_list_bytes, max_list_entries);
        if (!list.opened)
        {
            serial::Logger().warn("Texture list \"{}\" cannot be read ({}): no texture is loaded from it", serial::Printable(path), list.fault);
            return;
        }
        if (!list.fault.empty())
        {
            serial::Logger().error("Texture list \"{}\" is refused: {}; no texture is loaded from it", serial::Printable(path), list.fault);
            return;
        }
        TakeEntries(list.read.entries, editor, path, false);
    }

    bool texture_manager::TakeEntries(std::vector<texture_entry>& entries, bool editor, const std::string& path, bool skip_listed)
    {
        // A snapshot taken before the loop: it filters what was listed earlier, not repeats within
        // the incoming entries. It stays empty unless skip_listed is set.
        std::set<std::pair<std::string, std::string>> listed;
        if (skip_listed)
        {
            for (const texture_entry& entry : editor_list) listed.emplace(entry.name, entry.path);
            for (const texture_entry& entry : refused_catalogue) listed.emplace(entry.name, entry.path);
        }
        const std::string shown_path = serial::Printable(path);
        serial::warning_budget warnings("texture list \"" + shown_path + "\"");
        const std::string folder = resources_folder.string();
        std::vector<texture_entry>& target = editor ? editor_list : scene_list;
        for (std::size_t i = 0; i < entries.size(); ++i)
        {
            // Asked before each entry, so a quit waits for one texture at most. At index 3 three
            // entries have been dealt with, and the rest are neither loaded nor listed.
            if (platform::QuitRequested())
            {
                SayLoadStopped("Texture list \"" + path + "\"", i, entries.size());
                return false;
            }
            texture_entry& entry = entries[i];
            if (listed.contains({entry.name, entry.path})) continue;
            // The lists a level brings may name any path: only files of the game's own folder
            // are opened.
            if (!platform::IsPathUnderFolder(entry.path, folder))
            {
                serial::Warn("Texture list \"{}\": \"{}\" is refused: its file \"{}\" is not a path inside \"{}\"", shown_path,
                             serial::Printable(entry.name), serial::Printable(entry.path), serial::Printable(folder));
                // Comes after the warning, which still needs the strings that the move takes away.
                // A refused entry of a scene list is simply dropped.
                if (editor && !IsRefusedCatalogueEntry(entry)) refused_catalogue.push_back(std::move(entry));
                continue;
            }
            // A name already loaded keeps its texture, whatever this list says of it.
            asset_manager.LoadTexture(entry.name, entry.path, {.sRGB = entry.srgb != 0});
            // Moved only after the load has used its name and path. The result of the load is not
            // consulted, so the entry is listed either way.
            target.push_back(std::move(entry));
        }
        return true;
    }

    std::string texture_manager::LoadAllTextures()
    {
        const auto files = FindTextureFiles(textures_folder);
        serial::warning_budget warnings("the textures folder \"" + serial::Printable(textures_folder.string()) + "\"");
        for (std::size_t i = 0; i < files.size(); ++i)
        {
            // Leaving here skips the save, so a scan that was cut short does not rewrite the
            // catalogue.
            if (platform::QuitRequested())
            {
                SayLoadStopped("The textures folder \"" + textures_folder.string() + "\"", i, files.size());
                return {};
            }
            LoadTexture(files[i].first, files[i].second);
        }
        return SaveTextureList();
    }

    void texture_manager::LoadTexture(const std::string& name, const std::string& path)
    {
        // Listed, it would be written raw into the catalogue, which the next start then refuses.
        if (!platform::FitsJsonText(name) || !platform::FitsJsonText(path))
        {
            serial::Warn("The texture file \"{}\" is neither loaded nor listed: its path is not valid UTF-8, which the texture catalogue "
                         "cannot hold; rename it to use it",
                         serial::Printable(path));
            return;
        }
        // Files can share a key: "Rock.dds" sorts before "Rock_Mirrored.dds", so once the first is
        // loaded as "Rock", the second finds the key taken from another path and is left alone.
        const std::string key = TextureKey(name);
        if (asset_manager.textures.contains(key))
        {
            // Known from this very file: read it again, and its entry moves to the end.
            if (!HasEntry(key, path)) return;
            // Needed because the asset manager keeps a name it already holds, so the load below
            // would otherwise not read the file again. Removing the entry as well keeps the push
            // below from listing it twice.
            asset_manager.UnloadTexture(key);
            RemoveEntry(key);
        }
        asset_manager.LoadTexture(key, path, {.sRGB = true});
        editor_list.push_back({key, path, 1, 0});
    }

    // Paths are compared as text, so another spelling of the same file does not match and
    // LoadTexture will not reload it.
    bool texture_manager::HasEntry(const std::string& name, const std::string& path) const
    {
        return std::any_of(editor_list.begin(), editor_list.end(), [&](const texture_entry& e) { return e.name == name && e.path == path; });
    }

    // The sRGB flag is not compared: entries that differ only in it count as the same.
    bool texture_manager::IsRefusedCatalogueEntry(const texture_entry& entry) const
    {
        return std::any_of(refused_catalogue.begin(), refused_catalogue.end(),
                           [&](const texture_entry& e) { return e.name == entry.name && e.path == entry.path; });
    }

    void texture_manager::RemoveEntry(const std::string& name)
    {
        const auto found = std::find_if(editor_list.begin(), editor_list.end(), [&](const texture_entry& e) { return e.name == name; });
        if (found != editor_list.end()) editor_list.erase(found);
    }

    void LoadSceneTextureList(const std::string& path)
    {
        // A list that arrives too early is not queued, only reported, so the caller has to hand it
        // over again once the context exists.
        if (!assets::GraphicsReady())
        {
            serial::Logger().error("No graphics context: the scene's texture list \"{}\" is not loaded", serial::Printable(path));
            return;
        }
        texture_manager::GetInstance().LoadTextureList(path, false);
    }
}
