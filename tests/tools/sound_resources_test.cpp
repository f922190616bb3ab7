/*
 * Checks that the sound data fits together: the events in the bank manifests, the sound files they
 * point to, the sounds the scenes name and the list of voice lines. Each test builds its own map
 * of events by path through BankEvents and looks the other side up in it. The banks are found
 * relative to the working directory, the voice list relative to the source directory, so the first
 * needs the tests started from the right place.
 */
#include "components/audio.h"
#include "ecs/coordinator.h"
#include "platform/audio/bank_manifest.h"
#include "platform/audio/sound_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace
{
    using namespace corvane;
    namespace fs = std::filesystem;

    // Tests run in build/bin, where the game finds its data.
    const fs::path soundbank = "../../resources/soundbank";
    const char* const bank_names[] = {"Master.bank", "Master.strings.bank"};

    // Blanks are not trimmed, so they stay part of a piece.
    std::vector<std::string> Split(const std::string& text)
    {
        std::vector<std::string> pieces;
        std::stringstream stream(text);
        // An empty text gives no pieces and a trailing comma adds none, while "a,,b" gives three
        // with an empty one in the middle.
        for (std::string piece; std::getline(stream, piece, ',');) pieces.push_back(piece);
        return pieces;
    }

    // Every event of the committed banks, by path.
    std::map<std::string, audio::bank_event> BankEvents()
    {
        // On a repeated path emplace keeps the first event and reports the second, even when both
        // come from the same bank.
        std::map<std::string, audio::bank_event> events;
        for (const char* bank : bank_names)
        {
            const auto manifest = audio::ReadBankManifestFile((soundbank / bank).string());
            // EXPECT rather than ASSERT, because ASSERT returns without a value and cannot be used
            // in a function that returns a map. An unreadable bank fails the test and the other
            // one is still read.
            EXPECT_TRUE(manifest) << bank;
            if (!manifest) continue;
            for (const audio::bank_event& event : manifest->events)
                EXPECT_TRUE(events.emplace(event.path, event).second) << event.path << " is in two banks";
        }
        return events;
    }

    TEST(SoundResources, EveryBankEventHasASoundThatDecodes)
    {
        const auto events = BankEvents();
        // With no events the loop below would pass without checking anything.
        ASSERT_FALSE(events.empty());
        for (const auto& [path, event] : events)
        {
            const auto data = audio::DecodeSoundFile((soundbank / event.file).string());
            // Stops the test here, since data is dereferenced next.
            ASSERT_TRUE(data) << path;
            EXPECT_GT(data->Seconds(), 0.02) << path;
            if (path.starts_with("event:/Music/")) EXPECT_TRUE(event.loop) << path;
        }
    }

    TEST(SoundResources, EverySceneNamesOnlyEventsOfTheBanksWithOneTagEach)
    {
        const auto events = BankEvents();
        auto world = std::make_unique<coordinator::instance>();
        world->component_manager.RegisterComponents();
        world->archetype_manager.ThreadFreeList();
        ASSERT_FALSE(world->scene_manager.scenes.empty());

        // A copy, so the loop does not depend on what ChangeScene does to the manager's own list.
        const std::vector<scene::instance> scenes = world->scene_manager.scenes;
        for (const scene::instance& scene : scenes)
        {
            if (scene.name == "Editor") continue; // the editor's own scene plays nothing
            world->scene_manager.ChangeScene(scene.name);
            // Both start afresh for each scene, so one scene's tags or music cannot stand in for
            // another's.
            std::set<std::string> tags;
            std::size_t sounds = 0;
            for (const auto& archetype : world->archetype_manager.Archetypes())
            {
                const auto& pool = archetype->Pool(0);
                for (u32 row = 0; row < pool.RowCount(); ++row)
                {
                    // A sound with an empty path is passed over and does not count towards the
                    // scene's music.
                    if (const sound* one = pool.FindComponent<sound>(row); one && !one->Path.empty())
                    {
                        EXPECT_TRUE(events.count(one->Path)) << scene.name << ": " << one->Path;
                        ++sounds;
                    }
                    if (const bulksound* many = pool.FindComponent<bulksound>(row))
                    {
                        // Paths and tags are two parallel comma lists. Only their lengths are
                        // compared: "a,b" with the tags "X" gives 2 against 1 and fails, but a
                        // swapped order goes unnoticed.
                        const auto paths = Split(many->Path);
                        const auto its_tags = Split(many->Tags);
                        EXPECT_EQ(paths.size(), its_tags.size()) << scene.name << ": " << many->Path;
                        for (const std::string& path : paths) EXPECT_TRUE(events.count(path)) << scene.name << ": " << path;
                        // Tags of all bulksounds in the scene are pooled, so the check below does
                        // not care which entity carries a tag.
                        tags.insert(its_tags.begin(), its_tags.end());
                    }
                }
            }
            // Counts single sounds only; a scene whose events all sit in a bulksound fails here.
            EXPECT_GT(sounds, 0u) << scene.name << " has no music";
            for (const char* tag : {"ButtonClickSFX", "SFX_BlueLand", "SFX_BlueWalk", "SFX_BlueJump", "SFX_RedWalk",
                                    "SFX_RedGrab", "SFX_ToggleFPSMode", "SFX_TogglePlayer", "SFX_Shoot"})
                EXPECT_TRUE(tags.count(tag)) << scene.name << " lacks " << tag;
        }
    }

    // The voice list is the source of the spoken lines; the bank must have caught up with it.
    TEST(SoundResources, EveryListedVoiceLineHasItsEvent)
    {
        const auto events = BankEvents();
        std::ifstream list(fs::path(CORVANE_SOURCE_DIR) / "tools/sound/voice_lines.tsv");
        ASSERT_TRUE(list);
        std::size_t lines = 0;
        for (std::string line; std::getline(list, line);)
        {
            if (line.empty() || line.front() == '#') continue;
            // The tag is the text before the first tab. Without a tab, find gives npos and the
            // whole line is taken as the tag.
            const std::string tag = line.substr(0, line.find('\t'));
            EXPECT_TRUE(events.count("event:/VO/" + tag)) << tag << ": run tools/sound/make_sounds";
            ++lines;
        }
        // A list holding only comments and empty lines would otherwise pass.
        EXPECT_GT(lines, 0u);
    }
}
