/*
 * Checks that the dialogue files, the voice bank and the first level's scene agree on the names
 * that join them. The first test parses every listed dialogue and looks up each line's sound tag
 * among the bank's events. The second loads the level, collects triggers, tags, cameras and paths
 * in one pass over its entities, and then follows each triggered dialogue line by line through
 * what it found.
 */
#include "components/audio.h"
#include "components/core.h"
#include "components/dialogue.h"
#include "components/path.h"
#include "components/rendering.h"
#include "ecs/coordinator.h"
#include "platform/audio/bank_manifest.h"
#include "systems/dialogue_manager.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>

namespace
{
    using namespace corvane;

    // Tests run in build/bin, where the game finds its data.
    const std::filesystem::path dialogue_folder = "../../resources/dialogue";

    // A file that cannot be opened is parsed as empty text; callers notice it by checking that
    // there are lines.
    dialogue::parse_result Read(const std::string& dialogue_name)
    {
        std::ifstream file(dialogue_folder / (dialogue_name + ".dialogue"), std::ios::binary);
        std::ostringstream contents;
        contents << file.rdbuf();
        return dialogue::ParseDialogue(contents.str());
    }

    // Every dialogue the game loads reads cleanly, and every line is voiced by its own event
    // of the voice bank.
    TEST(DialogueFiles, EveryDialogueHasVoicedLines)
    {
        const auto voices = audio::ReadBankManifestFile("../../resources/soundbank/Master.strings.bank");
        ASSERT_TRUE(voices);
        std::set<std::string> events;
        for (const audio::bank_event& event : voices->events) events.insert(event.path);

        // Shared by all dialogues, so a tag used again in another file fails as well.
        std::set<std::string> tags;
        for (const char* name : dialogue::dialogue_names)
        {
            const dialogue::parse_result read = Read(name);
            EXPECT_EQ(read.problem, "") << name;
            EXPECT_FALSE(read.lines.empty()) << name;
            for (const dialogue::line& line : read.lines)
            {
                EXPECT_FALSE(line.text.empty()) << name;
                // A tag is the event's path without its fixed beginning, and the comparison is
                // exact.
                EXPECT_TRUE(events.contains("event:/VO/" + line.sound_tag)) << line.sound_tag;
                EXPECT_TRUE(tags.insert(line.sound_tag).second) << line.sound_tag << " voices two lines";
            }
        }
    }

    // The first level's dialogue plays: its trigger names a dialogue, the scene's voice bulk
    // sound carries the dialogue's tags, and every camera its lines name rides a path of its
    // own with four points.
    TEST(DialogueFiles, TheFirstLevelCanPlayItsDialogueWithVoicesAndCamera)
    {
        auto world = std::make_unique<coordinator::instance>();
        world->component_manager.RegisterComponents();
        world->archetype_manager.ThreadFreeList();
        world->scene_manager.ChangeScene("LevelOne");

        // Everything is gathered before anything is compared, because a camera may come before its
        // path, and a trigger before the sounds it needs.
        std::set<std::string> triggered, tagged, cameras, box_texts;
        std::map<i32, std::size_t> path_points;
        std::map<std::string, i32> camera_paths;
        for (const auto& archetype : world->archetype_manager.Archetypes())
        {
            const vm::instance& pool = archetype->Pool(0);
            for (u32 row = 0; row < pool.RowCount(); ++row)
            {
                if (const auto* zone = pool.FindComponent<dialogue_collider>(row)) triggered.insert(zone->DialogueName);
                if (const auto* sounds = pool.FindComponent<bulksound>(row))
                {
                    // Tags are split at commas and not trimmed, so a space after a comma would
                    // become part of the tag and no longer match.
                    std::stringstream list(sounds->Tags);
                    for (std::string tag; std::getline(list, tag, ',');) tagged.insert(tag);
                }
                if (const auto* route = pool.FindComponent<path>(row)) path_points[route->PathID] = route->Points.size();
                const auto* label = pool.FindComponent<name>(row);
                const auto* follower = pool.FindComponent<path_follower>(row);
                // Only an entity with a name, a path follower and a camera counts; the path ID
                // leads on to the points gathered above.
                if (label && follower && pool.FindComponent<camera>(row)) camera_paths[label->Name] = follower->PathID;
                if (label && pool.FindComponent<dialogue_text>(row) && pool.FindComponent<text>(row)) box_texts.insert(label->Name);
            }
        }
        EXPECT_TRUE(box_texts.contains("Dialogue Text"));
        ASSERT_FALSE(triggered.empty());
        for (const std::string& dialogue_name : triggered)
        {
            const dialogue::parse_result read = Read(dialogue_name);
            ASSERT_FALSE(read.lines.empty()) << dialogue_name;
            for (const dialogue::line& line : read.lines)
            {
                EXPECT_TRUE(tagged.contains(line.sound_tag)) << line.sound_tag;
                // A line may leave the camera alone; the last check makes sure that at least one
                // line names a camera.
                if (line.camera_name.empty()) continue;
                cameras.insert(line.camera_name);
                ASSERT_TRUE(camera_paths.contains(line.camera_name)) << line.camera_name;
                // An ID that no path has is added here with 0 points, so a missing path fails this
                // check too.
                EXPECT_EQ(path_points[camera_paths[line.camera_name]], 4u) << line.camera_name;
            }
        }
        EXPECT_FALSE(cameras.empty());
    }
}
