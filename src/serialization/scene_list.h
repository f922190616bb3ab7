#pragma once
#include "ecs/scene_manager.h"

#include <cstddef>
#include <string>
#include <vector>

namespace corvane::scene
{
    // The game lists 15; the list is kept for the whole run.
    constexpr std::size_t max_listed_scenes = 1024;

    // Reads a scene list: each scene is three consecutive string members of the root object
    // (scene file, entity-info file, texture list); the third member's name names the scene.
    // A member that is not a text ends the list (logged); a scene whose name or paths hold a NUL
    // character is left out (logged), since the text after it would be silently cut.
    std::vector<instance> ReadSceneList(const std::string& path);
}
