/*
 * Loads the editor's texture catalogue and works out which textures a scene's saved list must
 * contain. LoadTextureCatalogue has the texture manager load and points textures at its list,
 * which later lookups walk, so it has to run first. KeepSceneTextureList remembers the list a
 * scene came with, and SceneTextureList extends it with the textures its meshes use. That combined
 * list is what gets written as text and what EntriesOnlyIn compares with a list on disk.
 */
#include "editor/imgui_system.h"

#include "assets/texture_list.h"
#include "assets/texture_manager.h"
#include "components/rendering.h"
#include "ecs/coordinator.h"
#include "editor/editor_logger.h"
#include "platform/printable.h"
#include "platform/regular_file.h"
#include "serialization/logger.h"

#include <fmt/format.h>
#include <spdlog/spdlog.h>

#include <filesystem>
#include <unordered_set>

namespace
{
    namespace editor = corvane::editor;

    // A missing file gives an empty list in silence, while a file that exists but cannot be read
    // gives a warning and an empty list.
    std::vector<editor::texture_entry> ReadTextureList(const std::string& path)
    {
        std::error_code missing;
        // The error_code overload does not throw on a file system error; it returns false, so such
        // a path counts as missing.
        if (!std::filesystem::exists(path, missing)) return {};
        std::string text;
        if (const std::string error = corvane::platform::ReadWholeFile(path, text, corvane::texture_manager::max_list_bytes); !error.empty())
        {
            editor::Log().warn("The texture list \"{}\" cannot be read ({}): a save keeps none of its entries", corvane::platform::Printable(path), error);
            return {};
        }
        return corvane::assets::ParseTextureList(text, path);
    }

    // One line for all the catalogue entries a load refused, naming the first few.
    void SayRefusedCatalogueEntries(const corvane::texture_manager& manager, std::size_t before)
    {
        const std::vector<editor::texture_entry>& refused = manager.refused_catalogue;
        // Entries from index before onwards are new. With 3 before and 10 now, 7 are reported:
        // five by name, then "and 2 more".
        if (refused.size() <= before) return;
        constexpr std::size_t names_shown = 5;
        const std::size_t count = refused.size() - before;
        std::string names;
        for (std::size_t i = before; i < refused.size() && i < before + names_shown; ++i)
            names += (i == before ? "\"" : ", \"") + corvane::serial::Printable(refused[i].name) + "\"";
        if (count > names_shown) names += fmt::format(" and {} more", count - names_shown);
        editor::Log().warn("The texture catalogue \"{}\" names {} {} not inside \"{}\" ({}): {} neither loaded nor offered, and the "
                           "catalogue keeps {} as {} written",
                           corvane::serial::Printable(manager.catalogue_path.string()), count,
                           count == 1 ? "texture whose file is" : "textures whose files are",
                           corvane::serial::Printable(manager.resources_folder.string()), names, count == 1 ? "it is" : "they are",
                           count == 1 ? "it" : "them", count == 1 ? "it was" : "they were");
    }
}

void imgui_system::LoadTextureCatalogue()
{
    corvane::texture_manager& manager = corvane::texture_manager::GetInstance();
    // A borrowed pointer: the list belongs to the manager.
    textures = &manager.editor_list;
    // Taken before the load, so refusals from an earlier load are not reported again.
    const std::size_t refused_before = manager.refused_catalogue.size();
    // The first start has no catalogue yet: the folder scan below writes it.
    if (const std::string said = manager.LoadCatalogue(); !said.empty()) editor::Log().warn("{}", said);
    SayRefusedCatalogueEntries(manager, refused_before);
    if (const std::string said = manager.LoadAllTextures(); !said.empty()) editor::Log().warn("{}", said);
    editor::Log().trace("{} textures in the catalogue", textures->size());
}

void imgui_system::KeepSceneTextureList(const std::string& path) { current_texture_list = ReadTextureList(path); }

std::vector<editor::texture_entry> imgui_system::SceneTextureList() const
{
    // Textures a scene swaps in at run time (hover pictures, switches turned on) are in its own
    // list but on no mesh: a save must not drop them.
    std::vector<editor::texture_entry> listed = current_texture_list;
    // Holds the names already listed, so a texture shared by many meshes is added once.
    std::unordered_set<std::string> names;
    for (const editor::texture_entry& entry : listed) names.insert(entry.name);

    for (const auto& archetype : coordinator.archetype_manager.Archetypes())
    {
        for (u32 key = 0; key < corvane::archetype::pool_count; ++key)
        {
            const corvane::vm::instance& pool = archetype->Pool(key);
            const mesh* meshes = pool.Column<mesh>();
            // A pool without a mesh column ends the search of this archetype, which takes its
            // pools to have the same columns.
            if (!meshes) break;
            for (u32 row = 0; row < pool.RowCount(); ++row)
            {
                if (names.contains(meshes[row].Texture)) continue;
                // A mesh texture found in neither the scene's list nor the catalogue is left out,
                // as there is no path to write for it.
                for (const editor::texture_entry& entry : *textures)
                {
                    if (entry.name != meshes[row].Texture) continue;
                    // The last field is written as 0 and not taken over from the catalogue.
                    listed.push_back({entry.name, entry.path, entry.srgb, 0});
                    names.insert(entry.name);
                    break;
                }
            }
        }
    }
    return listed;
}

// Returns what the file at path lists and the scene's own list lacks, in file order.
std::vector<editor::texture_entry> imgui_system::EntriesOnlyIn(const std::string& path) const
{
    std::unordered_set<std::string> names;
    for (const editor::texture_entry& entry : SceneTextureList()) names.insert(entry.name);
    std::vector<editor::texture_entry> only;
    // insert reports false for a name the scene has and for a repeat within the file, so each
    // extra name appears once. The entries belong to a temporary list, so they can be moved out.
    for (editor::texture_entry& entry : ReadTextureList(path))
        if (names.insert(entry.name).second) only.push_back(std::move(entry));
    return only;
}

std::string imgui_system::SceneTextureListText() const { return corvane::assets::WriteTextureList(SceneTextureList()); }
