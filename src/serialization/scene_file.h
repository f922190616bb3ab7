#pragma once
#include "ecs/fwd.h"
#include "ecs/world_files.h"
#include "serialization/json_writer.h"

#include <functional>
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
    // `clear_world` empties the world once the scene file has been read: a scene whose
    // archetypes the world's pools could not hold is refused before anything of the world
    // changes (clear_world is not called). Without it the world must be empty already. A load
    // that leaves entities out marks the world (scene::manager::lost_on_load), so that no save
    // replaces the file unasked. `texture_list_file` is the scene's texture list, which the load
    // does not read but a save of the scene may have replaced with the other two (empty: the
    // one beside the entity-info file under the scene's name).
    bool LoadScene(coordinator::instance& world, const std::string& scene_file, const std::string& entity_info_file,
                   const std::function<void()>& clear_world = {}, const std::string& texture_list_file = {});
}
