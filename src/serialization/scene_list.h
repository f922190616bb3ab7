#pragma once
#include "ecs/scene_manager.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace corvane::scene
{
    // The game lists 15; the list is kept for the whole run.
    constexpr std::size_t max_listed_scenes = 1024;
    // The folder every listed scene's files lie in, as the list writes it.
    constexpr const char* default_resources_folder = "../../resources";

    // Reads a scene list: each scene is three consecutive string members of the root object
    // (scene file, entity-info file, texture list); the third member's name names the scene.
    // A member that is not a text ends the list (logged). A scene is left out (logged) whose name
    // or paths hold a NUL character, since the text after it would be silently cut, or are longer
    // than a path may be, or whose files are not paths inside `resources_folder` written as
    // "../../resources/scenes/A.json" (an empty path names no file and passes).
    std::vector<instance> ReadSceneList(const std::string& path, std::string_view resources_folder = default_resources_folder);
}
