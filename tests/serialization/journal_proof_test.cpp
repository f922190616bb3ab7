/*
 * Sets up a level folder as an interrupted save might have left it, runs recovery on it and
 * expects a logged refusal with the folder tree unchanged. Each row of the case table gives a
 * journal's direction and entries, the files around it and the words the refusal must hold. The
 * fixture lays down three old files; the test body then fills in the placeholders, writes the
 * journal and its markers, and plants the row's files. The snapshot must follow the last of these
 * writes, or the setup itself would count as a change.
 */
#include "crafted_journal.h"
#include "log_capture.h"
#include "temp_folder.h"

#include "serialization/safe_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <unistd.h>

// Journals whose paths are all the save's own names, but whose files are not what the save left:
// carried out, each would remove or overwrite a scene's only copy. Recovery refuses them whole.
namespace
{
    using namespace serial_test;
    using namespace corvane::serial;
    namespace fs = std::filesystem;

    // The order matters: RecoverAsALoadDoes starts recovery from the first two by index.
    const char* const level_files[] = {"Splash.json", "Splash_EntityInfo.json", "Splash.texture"};

    // A file put beside the level's files before recovery: its contents, or "-> path" for a
    // symbolic link, "=> name" for a second name of a file already there, "/" for a folder.
    struct planted
    {
        // Relative to the level folder, with placeholders allowed; "../outside/" reaches the
        // folder beside it.
        std::string name;
        // Used as written, with no placeholder filled in, so a link can't point to a name that
        // holds {pid}.
        std::string contents;
    };

    struct content_case
    {
        // Becomes part of the test's name, so it must be unique and made of letters and digits.
        const char* name;
        // True for a journal that says to finish the save, false for one that says to undo it.
        bool forward;
        // The first entry is for Splash.json, because the test always names the journal after that
        // file.
        std::vector<crafted_entry> entries;
        // Planted in this order, so the file a "=>" refers to must be there already.
        std::vector<planted> files;
        // Part of the expected log text; "{level}" is replaced by the level folder's path before
        // the search.
        const char* refused;
    };

    // Temporary file, target, backup and new contents, in that order; an empty backup means the
    // journal records none. {pid} stays in the text until the test body fills it in.
    const crafted_entry scene_new{"Splash.json.{pid}.1.tmp", "Splash.json", "", "new scene"};
    const crafted_entry info_new{"Splash_EntityInfo.json.{pid}.2.tmp", "Splash_EntityInfo.json", "", "new table"};
    const crafted_entry textures_new{"Splash.texture.{pid}.3.tmp", "Splash.texture", "", "new list"};

    // Takes the entry by value, so the shared constant keeps its empty backup for the other cases.
    crafted_entry WithBackup(crafted_entry entry, const std::string& backup)
    {
        entry.backup = backup;
        return entry;
    }

    // Several near misses keep the length and change one letter: "new scenE" has the 9 bytes of
    // "new scene", and "old Splash.jsoN" the 15 of "old Splash.json", so comparing sizes alone
    // would let them through. Where the backup is "=> Splash.json" it is the target itself under a
    // second name, which leaves the temporary file as the thing to refuse.
    const content_case content_cases[] = {
        // Undone, it would remove all three files: none of them is what the journal recorded.
        {"BackWithNoBackupsAndNoTemporaryFiles", false, {scene_new, info_new, textures_new}, {}, "entry 1"},
        {"BackWithOneTargetNotTheNewFile",
         false,
         {scene_new, info_new},
         {{"Splash.json", "new scene"}},
         "entry 2 (\"{level}/Splash_EntityInfo.json\"): the file is not the 9-byte file the save wrote"},
        {"BackRestoringABackupOverAnotherFile",
         false,
         {WithBackup(scene_new, "Splash.json.{pid}.5.old")},
         {{"Splash.json.{pid}.5.old", "planted"}},
         "entry 1"},
        {"BackWithTheTargetALinkToTheNewFile",
         false,
         {scene_new},
         {{"elsewhere.json", "new scene"}, {"Splash.json", "-> elsewhere.json"}},
         "entry 1"},
        // Finished, it would replace a file whose old contents are kept nowhere.
        {"ForwardOverATargetWithoutBackup", true, {scene_new}, {{"Splash.json.{pid}.1.tmp", "new scene"}}, "keeps no backup"},
        {"ForwardOverATargetItsBackupIsNot",
         true,
         {WithBackup(scene_new, "Splash.json.{pid}.5.old")},
         {{"Splash.json.{pid}.1.tmp", "new scene"}, {"Splash.json.{pid}.5.old", "old Splash.jsoN"}},
         "not the one its backup holds"},
        {"ForwardWithATemporaryFileOtherThanRecorded",
         true,
         {WithBackup(scene_new, "Splash.json.{pid}.5.old")},
         {{"Splash.json.{pid}.1.tmp", "new scenE"}, {"Splash.json.{pid}.5.old", "=> Splash.json"}},
         "its temporary file is not the 9-byte file"},
        {"ForwardWithATemporaryLinkToAFileOutside",
         true,
         {WithBackup(scene_new, "Splash.json.{pid}.5.old")},
         {{"../outside/new.json", "new scene"}, {"Splash.json.{pid}.1.tmp", "-> ../outside/new.json"}, {"Splash.json.{pid}.5.old", "=> Splash.json"}},
         "its temporary file is not"},
        {"ForwardWithATemporaryFolder",
         true,
         {WithBackup(scene_new, "Splash.json.{pid}.5.old")},
         {{"Splash.json.{pid}.1.tmp", "/"}, {"Splash.json.{pid}.5.old", "=> Splash.json"}},
         "its temporary file is not"},
        // Turned back after its rename failed, it would rewrite the journal through the link.
        {"ForwardWithATemporaryFolderAndALinkAtTheJournalDraft",
         true,
         {WithBackup(scene_new, "Splash.json.{pid}.5.old")},
         {{"Splash.json.{pid}.1.tmp", "/"},
          {"Splash.json.{pid}.5.old", "=> Splash.json"},
          {"../outside/victim.txt", "outside"},
          {"Splash.json.{pid}.7.commit.tmp", "-> ../outside/victim.txt"}},
         "its temporary file is not"},
        {"ForwardOverALaterTargetWithoutBackup",
         true,
         {WithBackup(scene_new, "Splash.json.{pid}.5.old"), info_new},
         {{"Splash.json.{pid}.1.tmp", "new scene"}, {"Splash.json.{pid}.5.old", "=> Splash.json"}, {"Splash_EntityInfo.json.{pid}.2.tmp", "new table"}},
         "entry 2"},
    };

    class CraftedContents : public ::testing::TestWithParam<content_case>
    {
    protected:
        void SetUp() override
        {
            level = folder.path / "level";
            fs::create_directories(level);
            fs::create_directories(folder.path / "outside");
            names = {std::to_string(DeadPid()), std::to_string(::getpid()), (folder.path / "outside").string()};
            for (const char* name : level_files) WriteText((level / name).string(), std::string("old ") + name);
        }

        // Covers the whole test folder, so a change made through a link into "outside" shows up
        // too.
        std::map<std::string, std::string> Snapshot() const { return TreeSnapshot(folder.path); }

        void Plant(const planted& file)
        {
            const fs::path path = level / names(file.name);
            if (file.contents == "/")
                fs::create_directory(path);
            else if (file.contents.starts_with("-> "))
            {
                // A link can't be created over an existing name, and Splash.json is there from
                // SetUp; removing a name that is absent does no harm.
                fs::remove(path);
                fs::create_symlink(file.contents.substr(3), path);
            }
            else if (file.contents.starts_with("=> "))
                fs::create_hard_link(level / file.contents.substr(3), path);
            else
                WriteText(path.string(), file.contents);
        }

        // Starts once from the scene and once from the entity table, passing the same three files
        // both times, so the journal is tried from its own side and, where there is a second
        // entry, from its marker's.
        void RecoverAsALoadDoes()
        {
            std::vector<std::string> together;
            for (const char* name : level_files) together.push_back((level / name).string());
            RecoverInterruptedSaves(together[0], together);
            RecoverInterruptedSaves(together[1], together);
        }

        temp_folder folder;
        fs::path level;
        placeholders names;
    };

    INSTANTIATE_TEST_SUITE_P(Journals, CraftedContents, ::testing::ValuesIn(content_cases), [](const auto& info) { return std::string(info.param.name); });

    TEST_P(CraftedContents, IsRefusedWholeAndNoFileIsLost)
    {
        const content_case& crafted = GetParam();
        std::vector<crafted_entry> entries;
        std::vector<std::string> markers;
        for (const crafted_entry& entry : crafted.entries)
        {
            entries.push_back({names(entry.temp), names(entry.target), names(entry.backup), entry.written});
            // The journal lies beside the first target, so only later entries get a marker. The
            // entry is already in the list here, so the second is numbered 20 + 2 = 22, as in
            // "Splash_EntityInfo.json.{pid}.22.commit".
            if (entries.size() > 1) markers.push_back(names(entry.target + ".{pid}." + std::to_string(20 + entries.size()) + ".commit"));
        }
        // The case that plants a link at the journal's draft spells out this name with ".tmp"
        // added, so the 7 must change in both places.
        const std::string journal = names("Splash.json.{pid}.7.commit");
        WriteText((level / journal).string(), JournalText(crafted.forward, entries, markers));
        for (const std::string& marker : markers) WriteText((level / marker).string(), MarkerText(journal));
        for (const planted& file : crafted.files) Plant(file);

        const auto before = Snapshot();
        log_capture log;
        RecoverAsALoadDoes();
        // The journal and markers are in the snapshot as well, so a refused journal must be left
        // where it was.
        EXPECT_EQ(Snapshot(), before);
        const std::string text = log.Text();
        EXPECT_NE(text.find("error: Save journal \"" + (level / journal).string() + "\" refused: "), std::string::npos) << text;
        std::string refused = crafted.refused;
        if (const std::size_t at = refused.find("{level}"); at != std::string::npos) refused.replace(at, 7, level.string());
        EXPECT_NE(text.find(refused), std::string::npos) << text;
    }
}
