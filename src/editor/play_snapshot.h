#pragma once
#include "ecs/fwd.h"
#include "serialization/content_print.h"

#include <optional>
#include <string>

namespace corvane::editor
{
    // What Play saved of the scene being edited: the bytes of its scene file and entity-info
    // file. The play files are anyone's (another editor's Play writes the same two, and a file
    // may go), so the editor keeps what it wrote: Stop gives back the scene these bytes hold,
    // whatever became of the files.
    struct play_snapshot
    {
        std::string scene;
        std::string entity_info;
        serial::content_print scene_print;
        serial::content_print entity_info_print;

        // Whether the two files hold exactly these bytes.
        bool HeldBy(const std::string& scene_file, const std::string& entity_info_file) const;
        // Writes the bytes to the two files as one save (both are replaced, or neither); false
        // when they could not be written.
        bool WriteTo(const std::string& scene_file, const std::string& entity_info_file) const;
    };

    // Saves the world to the two files, which no other process may write, and keeps what was
    // written; none when the save or the reading back failed (logged).
    std::optional<play_snapshot> SaveSnapshot(const coordinator::instance& world, const std::string& scene_file,
                                              const std::string& entity_info_file);
}
