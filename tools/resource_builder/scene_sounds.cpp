/*
 * Gives a scene its sound entities: one each for music, hover and click, and up to two that hold
 * many sounds as comma-separated text. In those, an event path and its tag are matched by their
 * position in two lists, so both lists must be filled in the same order. The fixed effects go into
 * every scene, while the spoken lines depend on the tags the caller passes.
 */
#include "scene_sounds.h"

#include "components/audio.h"
#include "components/core.h"
#include "components/spatial.h"

namespace corvane::authoring
{
    namespace
    {
        // A sound entity needs a transform to be heard: the sound system only walks sounds
        // that are placed, moving or listening.
        const auto scene_sound = Kind<transform, name, sound>("Scene Sound");
        // Carries both sound and bulksound, so one entity answers to its name and to its tag.
        const auto click_sound = Kind<transform, name, sound, bulksound>("Click Sound");
        const auto tagged_sounds = Kind<name, bulksound>("Tagged Sounds");

        struct tagged_event
        {
            const char* tag;
            const char* path;
        };

        // The tags the player actions, the physics and the menus trigger.
        constexpr tagged_event effects[] = {
            {"SFX_BlueLand", "event:/SFX/BlueLand"},
            {"SFX_BlueWalk", "event:/SFX/BlueWalk"},
            {"SFX_BlueJump", "event:/SFX/BlueJump"},
            {"SFX_RedWalk", "event:/SFX/RedWalk"},
            {"SFX_RedGrab", "event:/SFX/RedGrab"},
            {"SFX_ToggleFPSMode", "event:/SFX/ToggleFPSMode"},
            {"SFX_TogglePlayer", "event:/SFX/TogglePlayer"},
            {"SFX_Shoot", "event:/SFX/Shoot"},
        };
        constexpr const char* click_event = "event:/UI/ButtonClick";
        constexpr const char* hover_event = "event:/UI/ButtonHover";

        // A comma goes in front of an item once the text has content: "a" and "b" give "a,b", and
        // an empty list gives "". An item must not contain a comma itself, or it would read as
        // two.
        std::string Joined(const std::vector<std::string>& items)
        {
            std::string text;
            for (const std::string& item : items) text += (text.empty() ? "" : ",") + item;
            return text;
        }

        // Both lists need the same length and order, since only the position ties a path to its
        // tag. Empty paths add no entity.
        void AddTaggedSounds(world_builder& build, const char* label, const std::vector<std::string>& paths, const std::vector<std::string>& tags)
        {
            if (paths.empty()) return;
            const u32 entity = build.Spawn(tagged_sounds);
            build.Get<name>(entity).Name = label;
            auto& sounds = build.Get<bulksound>(entity);
            sounds.Path = Joined(paths);
            sounds.Tags = Joined(tags);
        }
    }

    std::string MusicEvent(const std::string& loop_name) { return "event:/Music/" + loop_name; }
    std::string VoiceEvent(const std::string& tag) { return "event:/VO/" + tag; }

    void AddSceneSounds(world_builder& build, const std::string& music_loop, const std::vector<std::string>& voice_tags)
    {
        const u32 music = build.Spawn(scene_sound);
        build.Get<name>(music).Name = "Music";
        // Triggerable keeps its default here, unlike on the two button sounds below.
        build.Get<sound>(music).Path = MusicEvent(music_loop);

        const u32 hover = build.Spawn(scene_sound);
        build.Get<name>(hover).Name = "ButtonHoverSFX";
        build.Get<sound>(hover).Path = hover_event;
        build.Get<sound>(hover).Triggerable = true;

        const u32 click = build.Spawn(click_sound);
        build.Get<name>(click).Name = "ButtonClickSFX";
        build.Get<sound>(click).Path = click_event;
        build.Get<sound>(click).Triggerable = true;
        build.Get<bulksound>(click).Path = click_event;
        build.Get<bulksound>(click).Tags = "ButtonClickSFX";

        std::vector<std::string> paths, tags;
        for (const tagged_event& effect : effects)
        {
            paths.emplace_back(effect.path);
            tags.emplace_back(effect.tag);
        }
        AddTaggedSounds(build, "Sound Effects", paths, tags);

        // The vector is reused, so the effect paths must go first or they would shift every voice
        // line away from its tag.
        paths.clear();
        for (const std::string& tag : voice_tags) paths.push_back(VoiceEvent(tag));
        AddTaggedSounds(build, "Voice Lines", paths, voice_tags);
    }
}
