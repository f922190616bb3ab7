#pragma once
#include "world_builder.h"

#include <string>
#include <vector>

namespace corvane::authoring
{
    // Event paths of the game's sounds, as the banks made by tools/sound/make_sounds name them.
    std::string MusicEvent(const std::string& loop_name); // "Menu", "LevelOne", ...
    std::string VoiceEvent(const std::string& tag);

    // The sound entities every scene of the game has: its music loop (playing from the start),
    // the button hover sound (found by name), the button click sound (by name and by tag),
    // the effects triggered by tag, and the spoken lines of the scene's dialogue.
    void AddSceneSounds(world_builder& build, const std::string& music_loop, const std::vector<std::string>& voice_tags);
}
