#pragma once
#include "ecs/scene_manager.h"

#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// Where a scene keeps its files, and which files a save may write over. A scene N.json that the
// editor saved first keeps its entity table and texture list in its own folder N/ beside it;
// the game's levels keep theirs beside the scene file, where the scene list names them.
namespace corvane::editor
{
    // `file` as a message shows it: from `folder` when it lies there, else as it was given.
    std::string ShownPath(const std::filesystem::path& file, const std::filesystem::path& folder);

    inline constexpr std::string_view scene_extension = ".json";
    inline constexpr std::string_view prefab_extension = ".prefab";

    // The path with every link and ".." step resolved as far as it exists, so that two
    // spellings of one file compare equal.
    std::filesystem::path ResolvedPath(const std::string& path);

    // The name up to its first ".json" (all of it when there is none).
    std::string SceneBaseName(const std::string& file_name);

    // Whether a scene may be opened from, or saved as, a file of this name: it ends in ".json"
    // and holds it nowhere else. Its entity table and texture list are named after what comes
    // before the first ".json", so "LevelTwo.json.bak" would read and write LevelTwo's.
    bool IsSceneFileName(const std::string& file_name);

    // The file name a save typed as `typed` writes (`extension` is scene_extension or
    // prefab_extension): `typed` followed by `extension` when it holds the extension nowhere,
    // whatever file of the name as typed is there; else `typed` as it stands, judged as it is
    // ("LevelTwo.json.bak" is then no scene's name, and stays that in what is said of it).
    std::string SavedFileName(const std::string& typed, std::string_view extension);

    // A JSON file whose top level holds the scene's "Entities" list.
    bool IsSceneFile(const std::string& path);

    // A scene's entity table and texture list.
    struct scene_companions
    {
        std::string entity_info;
        std::string texture_list;
        // Files of the scene's name in the other layout, which no load of the scene reads.
        std::vector<std::string> unread;
    };

    // Where the scene file `path` keeps its companions, for loads and saves alike. A scene the
    // scene list names (`listed`; the "Editor" scene aside, whose files the editor repoints)
    // keeps them where the list says: the game reads them there. Any other existing scene keeps
    // each where it is found, in its own folder first, then beside the scene file, and one not
    // found beside the other; a new scene, or one with neither, keeps them in its own folder.
    scene_companions SceneCompanions(const std::string& path, std::span<const scene::instance> listed);

    // Why a scene may not be saved as `path` (named by SavedFileName), or empty when it may: the
    // name must be a scene file's name and fit the file system; a file already there must be a
    // scene (another scene's entity table or texture list is named as such); the entity table
    // and texture list the save writes must not be files another scene reads as its own, nor go
    // into a folder of other files. (Whether they are the editor's own scene's, every save asks
    // as it is about to write: see OwnSceneFileAmong.)
    std::string SceneSaveRefusal(const std::string& path, std::span<const scene::instance> listed = {});

    // The first of `written` that is a file of the scene `own` (its scene file, entity table or
    // texture list), or empty.
    std::string OwnSceneFileAmong(std::span<const std::string> written, const scene::instance& own);

    // Why prefabs may not be saved as `path`, or empty when they may: a file already there
    // must be a prefab file, and the name must fit the file system.
    std::string PrefabSaveRefusal(const std::string& path);
}
