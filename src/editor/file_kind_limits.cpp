/*
 * Finds a file's size limit from its name alone: the extension is looked up in a constant table,
 * and a name that matches no entry gets a fallback limit. The file is never opened, so it need not
 * exist.
 */
#include "editor/file_kind_limits.h"

#include "assets/dds_reader.h"
#include "assets/model_file.h"
#include "assets/shader_program.h"
#include "assets/texture_manager.h"
#include "editor/imgui_system.h"
#include "platform/audio/bank_manifest.h"
#include "platform/audio/sound_file.h"
#include "serialization/json_reader.h"
#include "systems/dialogue_manager.h"

#include <string_view>

namespace corvane::editor
{
    namespace
    {
        struct kind_limit
        {
            // Written with its leading dot, because path::extension() returns the dot too.
            std::string_view extension;
            std::size_t bytes;
        };

        // Each kind's limit is its reader's own. JSON files (scenes, entity tables, the
        // configuration, the scene list, glyph tables) take the largest of theirs.
        constexpr kind_limit kind_limits[] = {
            {".dds", dds_reader::max_file_bytes},
            {".nui", assets::max_model_file_bytes},
            {".json", serial::json_reader::max_file_size},
            {".prefab", serial::json_reader::max_file_size},
            {".texture", texture_manager::max_list_bytes},
            {".dialogue", dialogue::max_file_bytes},
            {".bank", audio::max_bank_bytes},
            {".vert", max_shader_bytes},
            {".frag", max_shader_bytes},
            {".ogg", audio::max_sound_file_bytes},
            {".wav", audio::max_sound_file_bytes},
            {".flac", audio::max_sound_file_bytes},
            {".mp3", audio::max_sound_file_bytes},
            {".ttf", imgui_system::max_font_file_bytes},
        };

        // Also the answer for a name with no extension at all.
        constexpr std::size_t unread_kind_bytes = dds_reader::max_file_bytes;
    }

    std::size_t LargestReadable(const std::filesystem::path& file)
    {
        // Just the last dot counts: "a.b.json" gives ".json", while a file named ".json" has an
        // empty extension.
        const std::string extension = file.extension().string();
        // The match is exact, case included, and the first one wins, so a second entry for the
        // same extension would never be reached.
        for (const kind_limit& kind : kind_limits)
            if (extension == kind.extension) return kind.bytes;
        return unread_kind_bytes;
    }
}
