/*
 * Saves the world being edited to a scene file and an entity-info file, reads both back into
 * memory and takes a print of each. The resulting snapshot can tell later whether two files still
 * hold those bytes, and can write the bytes out again. Scene and entity info are treated as a pair
 * throughout, so a failure of either fails the whole call.
 */
#include "editor/play_snapshot.h"

#include "ecs/coordinator.h"
#include "editor/editor_logger.h"
#include "platform/printable.h"
#include "platform/regular_file.h"
#include "serialization/json_reader.h"
#include "serialization/safe_file.h"

namespace corvane::editor
{
    bool play_snapshot::HeldBy(const std::string& scene_file, const std::string& entity_info_file) const
    {
        return serial::HoldsPrint(scene_file, scene_print) && serial::HoldsPrint(entity_info_file, entity_info_print);
    }

    bool play_snapshot::WriteTo(const std::string& scene_file, const std::string& entity_info_file) const
    {
        const std::string together[] = {scene_file, entity_info_file};
        serial::safe_file scene_out(scene_file, together);
        scene_out.Write(scene);
        serial::safe_file entity_info_out(entity_info_file, together);
        entity_info_out.Write(entity_info);
        return serial::CommitTogether(scene_out, entity_info_out);
    }

    std::optional<play_snapshot> SaveSnapshot(const coordinator::instance& world, const std::string& scene_file,
                                              const std::string& entity_info_file)
    {
        if (!world.SaveScene(scene_file, entity_info_file)) return std::nullopt;
        play_snapshot snapshot;
        for (auto [file, bytes] : {std::pair{&scene_file, &snapshot.scene}, std::pair{&entity_info_file, &snapshot.entity_info}})
        {
            // An empty fault means the read succeeded. One failure drops the whole snapshot, even
            // a scene already read, so the caller gets both files' bytes or none.
            if (const std::string fault = platform::ReadWholeFile(*file, *bytes, serial::json_reader::max_file_size); !fault.empty())
            {
                Log().error("{} could not be read back: {}", platform::Printable(*file), fault);
                return std::nullopt;
            }
        }
        snapshot.scene_print = serial::PrintOf(snapshot.scene);
        snapshot.entity_info_print = serial::PrintOf(snapshot.entity_info);
        return snapshot;
    }
}
