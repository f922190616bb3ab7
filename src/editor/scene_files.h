#pragma once
#include <string>

// Where a scene saved by the editor keeps its files, and which files a save may write over.
// A scene N.json in folder F keeps its entity table and texture list in F/N/.
namespace corvane::editor
{
    // The name up to its first ".json" (all of it when there is none).
    std::string SceneBaseName(const std::string& file_name);

    // A JSON file whose top level holds the scene's "Entities" list.
    bool IsSceneFile(const std::string& path);

    // Why a scene may not be saved as `path` (its file name with the extension already added),
    // or empty when it may: a file already there must be a scene, and the entity table and
    // texture list the save writes must not be files another scene reads as its own.
    std::string SceneSaveRefusal(const std::string& path);

    // Why prefabs may not be saved as `path`, or empty when they may: a file already there
    // must be a prefab file.
    std::string PrefabSaveRefusal(const std::string& path);
}
