#pragma once
#include "assets/texture_list.h"
#include "serialization/content_print.h"

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace corvane
{
    class asset_manager;

    // Decides which DDS textures are loaded under which names, and keeps the lists that say so:
    // what each loaded scene's texture list named, the editor's catalogue of every texture it
    // knows (saved as "textureload.texture" in the resources folder) and the files dropped on
    // the editor's asset browser. The textures themselves are the asset manager's.
    class texture_manager
    {
    public:
        using texture_entry = assets::texture_entry;

        static constexpr const char* default_resources = "../../resources";
        static constexpr const char* catalogue_file = "textureload.texture";
        static constexpr const char* textures_folder_name = "textures";
        // Sky-box faces sit here and are loaded as the cube map, never as 2-D textures.
        static constexpr const char* skybox_folder_name = "Skybox";
        // A list longer than this, or naming more textures, is refused whole. The game's lists
        // stay far below both.
        static constexpr std::size_t max_list_bytes = std::size_t{4} << 20;
        static constexpr std::size_t max_list_entries = 4096;
        // A catalogue the editor cannot take whole is kept under its name with this added (and
        // a number, where that is taken).
        static constexpr const char* set_aside_suffix = ".unreadable";

        // What this manager knows of the catalogue file: it writes over only what it last read
        // whole or wrote there.
        struct catalogue_file_state
        {
            bool known = false;
            bool present = false;
            serial::content_print print;
            // Set when the catalogue could be neither read nor set aside, or its load was cut
            // short by a quit request: it is written no more this run.
            bool held = false;
        };

        // The one texture manager of the program, over the asset manager's singleton.
        static texture_manager& GetInstance();

        explicit texture_manager(corvane::asset_manager& assets, std::filesystem::path resources = default_resources);

        // Loads every texture the list names that is not loaded yet, and appends its entries to
        // the editor list (`editor`) or the scene list, loaded or not; an entry whose file is not
        // a path inside the resources folder is refused by name, neither loaded nor listed (an
        // editor list's goes to `refused_catalogue`, once for each name and path). A
        // list past either limit above loads nothing and lists nothing. Asked to quit meanwhile,
        // the load stops between two files, keeping what it loaded. One list's warnings name its
        // first few faults and count the rest.
        void LoadTextureList(const std::string& path, bool editor);
        // Loads the editor's catalogue into the editor list, as LoadTextureList does. One that it
        // cannot take whole (past a limit above, not parsing, or with members that are no texture
        // entries) is the user's all the same: what can be read of it is taken, and the file is
        // set aside beside itself under a new name (never over a file), so the next save writes
        // a new catalogue. One that cannot be opened is left where it is, and no catalogue is
        // written this run. What the console should say of it, or empty (an absent catalogue
        // says nothing).
        std::string LoadCatalogue();
        // Registers every .dds file of the textures folder's sub-folders (the folder itself and
        // its "Skybox" folder aside), then saves the catalogue; asked to quit meanwhile, it
        // stops between two files and saves nothing. What the save says, or empty.
        std::string LoadAllTextures();
        // Registers one file, as sRGB, under its name ("X_Mirrored" under "X"): loads it when the
        // key is new, loads it again when the catalogue has it from the same path, and leaves a
        // key loaded from elsewhere alone. A file whose name or path is not valid UTF-8 (which
        // no JSON file can hold) is neither loaded nor listed, with a warning naming it.
        void LoadTexture(const std::string& name, const std::string& path);
        // Writes the editor list as the catalogue, then the refused catalogue entries as they
        // were read; an empty editor list leaves the file as it is. A catalogue that another
        // writer made or changed since this manager last read or wrote it is first loaded as
        // LoadCatalogue loads it, taking the entries the lists lack, so none is lost. What the
        // console should say, or empty.
        std::string SaveTextureList();
        bool HasEntry(const std::string& name, const std::string& path) const;
        // Erases the first editor-list entry of that name.
        void RemoveEntry(const std::string& name);

        corvane::asset_manager& asset_manager;
        std::vector<texture_entry> scene_list;
        std::vector<texture_entry> editor_list;
        std::vector<texture_entry> pending_list;
        // The catalogue's entries whose files lie outside the resources folder: never opened,
        // but the user's, so every rewrite of the catalogue keeps them.
        std::vector<texture_entry> refused_catalogue;
        catalogue_file_state catalogue_state;

        // The folder every file a list names must lie in, as the lists write it.
        std::filesystem::path resources_folder;
        std::filesystem::path catalogue_path;
        std::filesystem::path textures_folder;

    private:
        bool IsRefusedCatalogueEntry(const texture_entry& entry) const;
        // Loads and lists the entries of the list `path`, as LoadTextureList describes; with
        // `skip_listed`, not those whose name and path the lists held before. False when a quit
        // request stopped it.
        bool TakeEntries(std::vector<texture_entry>& entries, bool editor, const std::string& path, bool skip_listed);
        // The catalogue on disk, taken as LoadCatalogue says, skipping the entries the lists
        // have already.
        std::string TakeCatalogue();
        // Whether the catalogue file is as this manager last read or wrote it.
        bool CatalogueIsAsKnown() const;
    };

    // The key a file of this name is loaded under: a name holding "_Mirrored" is keyed by its
    // text before its last "_".
    std::string TextureKey(const std::string& name);

    // The (name, path) of every .dds file (extension in lower case) under `folder`, sub-folders
    // included, except those directly in `folder` or in its "Skybox" folder; in path order, so
    // catalogues do not change from one scan to the next. A folder that cannot be read ends the
    // scan with a message, keeping what was found.
    std::vector<std::pair<std::string, std::string>> FindTextureFiles(const std::filesystem::path& folder);

    // Where the scene manager hands a loaded scene's texture list: to the texture manager's
    // scene list, once the graphics context exists.
    void LoadSceneTextureList(const std::string& path);
}
