#include "crafted_journal.h"
#include "log_capture.h"
#include "temp_folder.h"

#include "serialization/safe_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <unistd.h>

// Journals found beside a scene are written by whoever made the level folder. Each crafted one
// below would, carried out, rename or remove a file that is not one of the scene's: every one
// must be refused whole, with nothing anywhere changed, while a journal a real save left still
// finishes or undoes that save.
namespace
{
    using namespace serial_test;
    using namespace corvane::serial;
    namespace fs = std::filesystem;

    // A level folder with one scene's three files, another scene, and side files of the saving
    // process for each; beside it a folder of files that no save of the scene may touch.
    class JournalScope : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            level = folder.path / "level";
            outside = folder.path / "outside";
            fs::create_directories(level);
            fs::create_directories(outside);
            fs::create_directory_symlink("../outside", level / "link");
            names = {std::to_string(DeadPid()), std::to_string(::getpid()), outside.string()};

            for (const char* name : {"LevelOne.json", "LevelOne_EntityInfo.json", "LevelOne.texture", "LevelTwo.json", "notes.txt"})
                Write(level / name, std::string("old ") + name);
            for (const char* name : {"LevelOne.json.{pid}.1.tmp", "LevelOne_EntityInfo.json.{pid}.2.tmp", "LevelOne.texture.{pid}.3.tmp",
                                     "LevelTwo.json.{pid}.4.tmp", "LevelOne_EntityInfo.json.{other}.2.tmp", "LevelOne_EntityInfo.json.{pid}.2.old"})
                Write(level / names(name), "new " + names(name));
            for (const char* name : {"victim.txt", "victim.txt.{pid}.3.tmp", "LevelOne_EntityInfo.json", "LevelOne_EntityInfo.json.{pid}.5.tmp"})
                Write(outside / names(name), "outside " + names(name));
        }

        static void Write(const fs::path& path, const std::string& text)
        {
            WriteText(path.string(), text);
        }

        std::map<std::string, std::string> Snapshot() const { return TreeSnapshot(folder.path); }

        std::string Scene() const { return (level / "LevelOne.json").string(); }
        std::string EntityInfo() const { return (level / "LevelOne_EntityInfo.json").string(); }
        std::string TextureList() const { return (level / "LevelOne.texture").string(); }

        // What a load of the scene does first.
        void RecoverAsALoadDoes()
        {
            const std::string together[] = {Scene(), EntityInfo(), TextureList()};
            RecoverInterruptedSaves(Scene(), together);
            RecoverInterruptedSaves(EntityInfo(), together);
        }

        temp_folder folder;
        fs::path level;
        fs::path outside;
        placeholders names;
    };

    // A journal beside the scene, as written (relative to the level folder unless absolute), and
    // the words that name the first entry refused.
    struct crafted_journal
    {
        const char* name;
        std::vector<crafted_entry> entries;
        std::vector<std::string> markers;
        const char* refused;
    };

    const crafted_entry scene_entry{"LevelOne.json.{pid}.1.tmp", "LevelOne.json", ""};
    const crafted_entry entity_info_entry{"LevelOne_EntityInfo.json.{pid}.2.tmp", "LevelOne_EntityInfo.json", ""};
    const std::string entity_info_marker = "LevelOne_EntityInfo.json.{pid}.8.commit";

    std::vector<crafted_entry> ManyEntries()
    {
        std::vector<crafted_entry> entries{scene_entry};
        for (int i = 0; i < 8; ++i) entries.push_back(entity_info_entry);
        return entries;
    }

    const crafted_journal crafted_journals[] = {
        {"AbsoluteTarget", {scene_entry, {"{outside}/victim.txt.{pid}.3.tmp", "{outside}/victim.txt", ""}}, {"{outside}/victim.txt.{pid}.8.commit"}, "entry 2"},
        {"ParentStepsOutOfTheLevel", {scene_entry, {"../outside/victim.txt.{pid}.3.tmp", "../outside/victim.txt", ""}}, {"../outside/victim.txt.{pid}.8.commit"}, "entry 2"},
        {"TargetInASymlinkedFolder",
         {scene_entry, {"link/LevelOne_EntityInfo.json.{pid}.5.tmp", "link/LevelOne_EntityInfo.json", ""}},
         {"link/LevelOne_EntityInfo.json.{pid}.8.commit"},
         "entry 2"},
        {"TempInASymlinkedFolder", {scene_entry, {"link/LevelOne_EntityInfo.json.{pid}.5.tmp", "LevelOne_EntityInfo.json", ""}}, {entity_info_marker}, "entry 2"},
        // Read without the link, "link/.." would be the level folder itself.
        {"ParentStepsThroughASymlinkedFolder",
         {scene_entry, {"link/../LevelOne_EntityInfo.json.{pid}.2.tmp", "LevelOne_EntityInfo.json", ""}},
         {entity_info_marker},
         "entry 2"},
        {"TargetOfAnotherScene", {scene_entry, {"LevelTwo.json.{pid}.4.tmp", "LevelTwo.json", ""}}, {"LevelTwo.json.{pid}.8.commit"}, "entry 2"},
        {"FirstTargetIsNotTheJournalsOwn", {entity_info_entry, scene_entry}, {"LevelOne.json.{pid}.8.commit"}, "entry 1"},
        {"SameTargetTwice", {scene_entry, scene_entry}, {"LevelOne.json.{pid}.8.commit"}, "entry 2"},
        {"TempIsAnyFile", {scene_entry, {"notes.txt", "LevelOne_EntityInfo.json", ""}}, {entity_info_marker}, "entry 2"},
        {"TempIsAnotherFileOfTheSave", {scene_entry, {"LevelOne.texture", "LevelOne_EntityInfo.json", ""}}, {entity_info_marker}, "entry 2"},
        {"TempOfAnotherProcess", {scene_entry, {"LevelOne_EntityInfo.json.{other}.2.tmp", "LevelOne_EntityInfo.json", ""}}, {entity_info_marker}, "entry 2"},
        {"TempNamedAsABackup", {scene_entry, {"LevelOne_EntityInfo.json.{pid}.2.old", "LevelOne_EntityInfo.json", ""}}, {entity_info_marker}, "entry 2"},
        {"BackupIsAnotherFileOfTheSave",
         {{"LevelOne.json.{pid}.9.tmp", "LevelOne.json", "LevelOne.texture"}, entity_info_entry},
         {entity_info_marker},
         "entry 1"},
        {"BackupOutsideTheLevel",
         {scene_entry, {"LevelOne_EntityInfo.json.{pid}.9.tmp", "LevelOne_EntityInfo.json", "../outside/victim.txt"}},
         {entity_info_marker},
         "entry 2"},
        {"TooManyEntries", ManyEntries(), std::vector<std::string>(8, entity_info_marker), "9 files"},
        {"MarkerOutsideTheLevel", {scene_entry, entity_info_entry}, {"../outside/victim.txt"}, "marker 1"},
        {"MarkerOfAnotherFile", {scene_entry, entity_info_entry}, {"LevelOne.texture.{pid}.8.commit"}, "marker 1"},
        {"MarkerCountDoesNotMatch", {scene_entry, entity_info_entry}, {}, "0 markers for 2 files"},
    };

    // Each crafted journal, carried forward or back.
    class CraftedJournal : public JournalScope, public ::testing::WithParamInterface<std::tuple<crafted_journal, bool>>
    {
    };

    INSTANTIATE_TEST_SUITE_P(Journals, CraftedJournal, ::testing::Combine(::testing::ValuesIn(crafted_journals), ::testing::Bool()),
                             [](const auto& info) {
                                 return std::string(std::get<0>(info.param).name) + (std::get<1>(info.param) ? "Forward" : "Back");
                             });

    TEST_P(CraftedJournal, IsRefusedWholeAndNoFileChanges)
    {
        const auto& [crafted, forward] = GetParam();
        std::vector<crafted_entry> entries;
        for (const crafted_entry& entry : crafted.entries) entries.push_back({names(entry.temp), names(entry.target), names(entry.backup)});
        std::vector<std::string> markers;
        for (const std::string& marker : crafted.markers) markers.push_back(names(marker));
        const std::string journal = (level / names("LevelOne.json.{pid}.7.commit")).string();
        Write(journal, JournalText(forward, entries, markers));
        // The marker a real save would put beside the entity-info file, so recovery from it is tried too.
        Write(level / names(entity_info_marker), MarkerText(names("LevelOne.json.{pid}.7.commit")));

        const auto before = Snapshot();
        log_capture log;
        RecoverAsALoadDoes();
        EXPECT_EQ(Snapshot(), before);
        const std::string text = log.Text();
        EXPECT_NE(text.find("error: Save journal \"" + journal + "\" refused: "), std::string::npos) << text;
        EXPECT_NE(text.find(crafted.refused), std::string::npos) << text;
    }

    // A marker beside the entity-info file that names a journal which is not the scene's.
    struct crafted_marker
    {
        const char* name;
        const char* journal;  // where the marker points, relative to the level folder
        const char* lies_at;  // where that journal is written, relative to the test's folder
        std::vector<crafted_entry> entries; // relative to that journal's folder
    };

    const crafted_marker crafted_markers[] = {
        {"ToAJournalOutsideTheLevel", "../outside/victim.txt.{pid}.1.commit", "outside/victim.txt.{pid}.1.commit", {{"victim.txt.{pid}.3.tmp", "victim.txt", ""}}},
        {"ToAJournalThroughASymlinkedFolder", "link/victim.txt.{pid}.1.commit", "outside/victim.txt.{pid}.1.commit", {{"victim.txt.{pid}.3.tmp", "victim.txt", ""}}},
        {"ToAJournalOfAnotherScene", "LevelTwo.json.{pid}.1.commit", "level/LevelTwo.json.{pid}.1.commit", {{"LevelTwo.json.{pid}.4.tmp", "LevelTwo.json", ""}}},
        {"ToAJournalOfAnotherProcess", "LevelOne.json.{other}.1.commit", "outside/unused", {}},
        {"ToAFileThatIsNoJournal", "notes.txt", "outside/unused", {}},
    };

    class CraftedMarker : public JournalScope, public ::testing::WithParamInterface<std::tuple<crafted_marker, bool>>
    {
    };

    INSTANTIATE_TEST_SUITE_P(Markers, CraftedMarker, ::testing::Combine(::testing::ValuesIn(crafted_markers), ::testing::Bool()),
                             [](const auto& info) {
                                 return std::string(std::get<0>(info.param).name) + (std::get<1>(info.param) ? "Forward" : "Back");
                             });

    TEST_P(CraftedMarker, IsRefusedAndNoFileChanges)
    {
        const auto& [crafted, forward] = GetParam();
        std::vector<crafted_entry> entries;
        for (const crafted_entry& entry : crafted.entries) entries.push_back({names(entry.temp), names(entry.target), names(entry.backup)});
        Write(folder.path / names(crafted.lies_at), JournalText(forward, entries, {}));
        const std::string marker = (level / names(entity_info_marker)).string();
        Write(marker, MarkerText(names(crafted.journal)));

        // Recovered from the marker's side alone: from the scene's, the scene's temporary file
        // would be swept as stale, there being no journal beside it.
        const std::string together[] = {Scene(), EntityInfo(), TextureList()};
        const auto before = Snapshot();
        log_capture log;
        RecoverInterruptedSaves(EntityInfo(), together);
        EXPECT_EQ(Snapshot(), before);
        const std::string text = log.Text();
        EXPECT_NE(text.find("error: Save journal \"" + marker + "\" refused: it names \"" + names(crafted.journal) + "\""), std::string::npos)
            << text;
    }

    // The journal a real save leaves when killed after its first rename: carried forward it
    // finishes the save, carried back it restores the old files. Reached through a symbolic
    // link to the level folder, it is the same journal.
    class GenuineJournal : public JournalScope, public ::testing::WithParamInterface<std::tuple<bool, bool>>
    {
    };

    INSTANTIATE_TEST_SUITE_P(Directions, GenuineJournal, ::testing::Combine(::testing::Bool(), ::testing::Bool()), [](const auto& info) {
        return std::string(std::get<0>(info.param) ? "Forward" : "Back") + (std::get<1>(info.param) ? "ThroughALinkedFolder" : "");
    });

    TEST_P(GenuineJournal, StillFinishesOrUndoesItsSave)
    {
        const auto& [forward, linked] = GetParam();
        // The scene was renamed into place already; its old contents are in the backup.
        fs::rename(level / names("LevelOne.json.{pid}.1.tmp"), level / "LevelOne.json");
        Write(level / names("LevelOne.json.{pid}.5.old"), "old LevelOne.json");
        fs::remove(level / names("LevelOne_EntityInfo.json.{pid}.2.old"));
        Write(level / names("LevelOne_EntityInfo.json.{pid}.6.old"), "old LevelOne_EntityInfo.json");
        fs::create_hard_link(level / "LevelOne.texture", level / names("LevelOne.texture.{pid}.10.old"));
        const std::vector<crafted_entry> entries = {
            {names("LevelOne.json.{pid}.1.tmp"), "LevelOne.json", names("LevelOne.json.{pid}.5.old"), names("new LevelOne.json.{pid}.1.tmp")},
            {names("LevelOne_EntityInfo.json.{pid}.2.tmp"), "LevelOne_EntityInfo.json", names("LevelOne_EntityInfo.json.{pid}.6.old"),
             names("new LevelOne_EntityInfo.json.{pid}.2.tmp")},
            {names("LevelOne.texture.{pid}.3.tmp"), "LevelOne.texture", names("LevelOne.texture.{pid}.10.old"), names("new LevelOne.texture.{pid}.3.tmp")},
        };
        Write(level / names("LevelOne.json.{pid}.7.commit"),
              JournalText(forward, entries, {names("LevelOne_EntityInfo.json.{pid}.8.commit"), names("LevelOne.texture.{pid}.9.commit")}));
        Write(level / names("LevelOne_EntityInfo.json.{pid}.8.commit"), MarkerText(names("LevelOne.json.{pid}.7.commit")));
        Write(level / names("LevelOne.texture.{pid}.9.commit"), MarkerText(names("../level/LevelOne.json.{pid}.7.commit")));
        if (linked)
        {
            fs::create_directory_symlink("level", folder.path / "linked");
            level = folder.path / "linked";
        }

        auto outside_before = Snapshot();
        std::erase_if(outside_before, [](const auto& file) { return !file.first.starts_with("outside"); });
        log_capture log;
        RecoverAsALoadDoes();
        const std::string text = log.Text();
        EXPECT_EQ(text.find("error"), std::string::npos) << text;

        EXPECT_EQ(ReadText(Scene()), forward ? names("new LevelOne.json.{pid}.1.tmp") : "old LevelOne.json");
        EXPECT_EQ(ReadText(EntityInfo()), forward ? names("new LevelOne_EntityInfo.json.{pid}.2.tmp") : "old LevelOne_EntityInfo.json");
        EXPECT_EQ(ReadText(TextureList()), forward ? names("new LevelOne.texture.{pid}.3.tmp") : "old LevelOne.texture");
        // Every side file of that save is gone; the other process's file and the other scene's stay.
        std::vector<std::string> left;
        for (const auto& entry : fs::directory_iterator(folder.path / "level")) left.push_back(entry.path().filename().string());
        std::sort(left.begin(), left.end());
        const std::vector<std::string> expected = {
            "LevelOne.json", "LevelOne.texture", "LevelOne_EntityInfo.json", names("LevelOne_EntityInfo.json.{other}.2.tmp"),
            "LevelTwo.json", names("LevelTwo.json.{pid}.4.tmp"), "link", "notes.txt"};
        EXPECT_EQ(left, expected);
        auto outside_after = Snapshot();
        std::erase_if(outside_after, [](const auto& file) { return !file.first.starts_with("outside"); });
        EXPECT_EQ(outside_after, outside_before);
    }
}
