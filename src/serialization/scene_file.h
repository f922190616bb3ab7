#pragma once
#include "ecs/fwd.h"
#include "ecs/world_files.h"
#include "serialization/json_writer.h"

#include <span>
#include <string>

namespace corvane::serial
{
    // The "Entities" document: the free-list head, then every archetype that has rows with all
    // its rows, every component under its registered name.
    void WriteScene(pretty_writer& writer, const archetype::manager& archetypes);

    // Writes the scene file, the entity-info file and the companion files; all replace their old
    // files, or none does. False when they could not be written.
    bool SaveScene(const coordinator::instance& world, const std::string& scene_file, const std::string& entity_info_file,
                   std::span<const scene::companion_file> companions = {});

    // Fills the world's archetypes from a scene file and its entity table from an
    // entity-info file. False when either did not load; the world's table matches its rows
    // either way (rebuilt from the rows when the entity-info file is missing or disagrees).
    bool LoadScene(coordinator::instance& world, const std::string& scene_file, const std::string& entity_info_file);
}
