#pragma once
#include "ecs/fwd.h"

#include <string>

namespace corvane::serial
{
    // Fills the world's archetypes from a scene file and its entity table from an
    // entity-info file. False when either did not load.
    bool LoadScene(coordinator::instance& world, const std::string& scene_file, const std::string& entity_info_file);
}
