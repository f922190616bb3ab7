/*
 * Drives group saves and the recovery of interrupted ones in a temporary level folder, and checks
 * that neither writes to a file outside it. The fixture lays out a scene's old files and the
 * outside file; the tests then plant symbolic links or hand-written journals beside the scene's
 * files and call SaveNew or RecoverInterruptedSaves. The outcome is read from the files' text, a
 * snapshot of the folder and the captured log. Planted names must match the side file names the
 * code under test will use, so their process id and number are worked out first.
 */
#include "crafted_journal.h"
#include "log_capture.h"
#include "temp_folder.h"

#include "serialization/file_ops.h"
#include "serialization/safe_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <unistd.h>

// What a save and the recovery of a killed save create beside a scene, and the journals recovery
// will not even read.
namespace
{
    using namespace serial_test;
    using namespace corvane::serial;
    namespace fs = std::filesystem;

    const std::string outside_text = "a file outside the level that nothing may write";

    // A level folder with a scene's three files, and beside it a file that must stay as it is.
    class CommitJournal : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            level = folder.path / "level";
            fs::create_directories(level / "Level");
            victim = folder.path / "outside.txt";
            WriteText(victim.string(), outside_text);
            // The order matters: the tests take targets[0] as the scene and targets[1] as a file
            // in the subfolder. Each text is an age and a path, such as "old Level/Level.texture",
            // so contents that end up in the wrong file show too.
            for (const std::string name : {"Level.json", "Level/Level_EntityInfo.json", "Level/Level.texture"})
            {
                targets.push_back((level / name).string());
                WriteText(targets.back(), "old " + name);
            }
        }

        bool SaveNew()
        {
            std::vector<std::unique_ptr<safe_file>> files;
            std::vector<safe_file*> group;
            for (const std::string& target : targets)
            {
                // The group holds bare pointers to these objects, so the vector that owns them
                // must live until CommitTogether has returned.
                files.push_back(std::make_unique<safe_file>(target, targets));
                files.back()->Write("new " + fs::relative(target, level).string());
                group.push_back(files.back().get());
            }
            return CommitTogether(group);
        }

        void ExpectTargets(const std::string& age)
        {
            for (const std::string& target : targets)
                EXPECT_EQ(ReadText(target), age + " " + fs::relative(target, level).string()) << target;
        }

        std::map<std::string, std::string> Snapshot() const { return TreeSnapshot(level); }

        temp_folder folder;
        fs::path level;
        fs::path victim;
        std::vector<std::string> targets;
    };

    // The next number this process gives a side file.
    unsigned long NextSideNumber()
    {
        // Asking for a path uses up a number itself, hence the 1 added at the end: from "x.4321.7"
        // the text after the last dot is 7, and the next side file gets 8.
        const std::string probe = side_file::PathFor("x", "");
        return std::stoul(probe.substr(probe.rfind('.') + 1)) + 1;
    }

    struct link_case
    {
        const char* name;
        std::vector<std::string_view> suffixes;
    };

    // Each kind of side file is tried alone, so a failure names the kind, and then all of them at
    // once.
    const link_case link_cases[] = {
        {"TemporaryFiles", {side_file::temp}},
        {"Backups", {side_file::backup}},
        {"JournalsAndMarkers", {side_file::journal}},
        {"JournalDrafts", {side_file::journal_temp}},
        {"EveryName", {side_file::temp, side_file::backup, side_file::journal, side_file::journal_temp}},
    };

    class PlantedLinks : public CommitJournal, public ::testing::WithParamInterface<link_case>
    {
    };

    INSTANTIATE_TEST_SUITE_P(Names, PlantedLinks, ::testing::ValuesIn(link_cases), [](const auto& info) { return std::string(info.param.name); });

    // A link to the outside file waits at each of the next names the save would give its side
    // files: the save still replaces all three files, and writes nothing through a link.
    TEST_P(PlantedLinks, ASaveWritesThroughNoneOfThem)
    {
        const unsigned long next = NextSideNumber();
        const std::string pid = std::to_string(::getpid());
        // Which file will get which number is not known here, so every number in the range is
        // planted beside every target: 40 numbers, 3 targets and 1 suffix make 120 links, and 4
        // suffixes make 480.
        for (unsigned long n = next; n < next + 40; ++n)
            for (const std::string& target : targets)
                for (const std::string_view suffix : GetParam().suffixes)
                    fs::create_symlink(victim, target + "." + pid + "." + std::to_string(n) + std::string(suffix));

        log_capture log;
        EXPECT_TRUE(SaveNew()) << log.Text();
        ExpectTargets("new");
        EXPECT_EQ(ReadText(victim.string()), outside_text);
        // symlink_status looks at the name itself, so this also fails if the outside file has been
        // replaced by a link.
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(victim)));
    }

    // A killed save's journal whose last rename fails (here made to) is turned back: the journal
    // is rewritten through a draft where a link to the outside file was planted.
    TEST_F(CommitJournal, RecoveryRewritesNoJournalThroughALink)
    {
        // The side files carry the id of an ended process, because recovery takes up only the
        // saves of such a process.
        const std::string pid = std::to_string(DeadPid());
        const std::string scene_temp = targets[0] + "." + pid + ".1.tmp";
        const std::string info_temp = targets[1] + "." + pid + ".2.tmp";
        const std::string scene_backup = targets[0] + "." + pid + ".4.old";
        const std::string info_backup = targets[1] + "." + pid + ".5.old";
        WriteText(scene_temp, "new Level.json");
        WriteText(info_temp, "new Level/Level_EntityInfo.json");
        // A hard link keeps the old contents reachable under the backup's name after a rename has
        // put the new file in the target's place.
        fs::create_hard_link(targets[0], scene_backup);
        fs::create_hard_link(targets[1], info_backup);
        const std::string journal = targets[0] + "." + pid + ".7.commit";
        const std::string marker = targets[1] + "." + pid + ".8.commit";
        // The journal says forward, so recovery sets out to finish the renames. The texts given
        // here equal those in the temporary files, so the recorded sizes and checksums match.
        // Level.texture is not listed and has to keep its old text throughout.
        WriteText(journal, JournalText(true,
                                       {{fs::path(scene_temp).filename(), "Level.json", fs::path(scene_backup).filename(), "new Level.json"},
                                        {"Level/" + fs::path(info_temp).filename().string(), "Level/Level_EntityInfo.json",
                                         "Level/" + fs::path(info_backup).filename().string(), "new Level/Level_EntityInfo.json"}},
                                       {"Level/" + fs::path(marker).filename().string()}));
        // The marker lies in the subfolder and names the journal relative to its own place, hence
        // the "../".
        WriteText(marker, MarkerText("../" + fs::path(journal).filename().string()));
        fs::create_symlink(victim, journal + ".tmp");

        // The destructor puts the system's operations back however the test is left; otherwise
        // later tests would run with the refusing rename.
        struct restore_ops
        {
            ~restore_ops() { FileOps() = SystemFileOps(); }
        } restore;
        // The lambda below captures nothing and can still reach a static. The value is assigned
        // separately because a static's initializer runs only once, while the process id in the
        // name differs if the test is repeated.
        static std::string refused_rename;
        refused_rename = fs::path(info_temp).filename().string();
        FileOps().Rename = [](const char* from, const char* to) {
            // Only the source name is compared: moving the second temporary file is refused, while
            // moves from the first one and from the backups go on to the real rename, so the old
            // files can be put back.
            if (std::string_view(from).ends_with("/" + refused_rename))
            {
                errno = EACCES;
                return -1;
            }
            return std::rename(from, to);
        };
        log_capture log;
        RecoverInterruptedSaves(targets[0], targets);
        EXPECT_NE(log.Text().find("Undid an interrupted save"), std::string::npos) << log.Text();
        ExpectTargets("old");
        EXPECT_EQ(ReadText(victim.string()), outside_text);
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(victim)));
        // Asked without following the link, since a plain exists on this path would answer for the
        // outside file it leads to.
        EXPECT_FALSE(fs::exists(fs::symlink_status(journal + ".tmp")));
    }

    // Journals refused before a byte of them is read: the process's peak memory does not grow
    // by their size.
    struct unread_case
    {
        const char* name;
        const char* beside; // the target the file lies beside
        std::function<void(const std::string& path)> make;
        // Words the log must contain, which tie the refusal to its cause.
        const char* refused;
    };

    // Truncating an empty file upwards leaves a hole that reads as zeros and takes next to no disk
    // space. The assertion leaves only this function, not the test that called it.
    void Sparse(const std::string& path, off_t size)
    {
        WriteText(path, "");
        ASSERT_EQ(::truncate(path.c_str(), size), 0) << path;
    }

    // The shifts are done in off_t because neither 1 << 40 nor 2 << 30 fits an int; they give the
    // 1,099,511,627,776 and 2,147,483,648 bytes the log must name. The last case's link leads one
    // folder up from the level, to the outside file.
    const unread_case unread_cases[] = {
        {"TeraByteJournal", "Level.json", [](const std::string& path) { Sparse(path, off_t{1} << 40); }, "1,099,511,627,776 bytes, more than the 262,144"},
        {"TwoGibiByteJournal", "Level.json", [](const std::string& path) { Sparse(path, off_t{2} << 30); }, "2,147,483,648 bytes"},
        {"TeraByteMarker", "Level/Level_EntityInfo.json", [](const std::string& path) { Sparse(path, off_t{1} << 40); }, "1,099,511,627,776 bytes"},
        {"JournalOfTheOlderKind", "Level.json",
         [](const std::string& path) {
             WriteText(path, "corvane commit journal 1\nback\n1\n19:Level.json.9.1.tmp\n10:Level.json\n0:\n0\n");
         },
         "older kind (\"corvane commit journal 1\")"},
        {"LinkToAJournal", "Level.json", [](const std::string& path) { fs::create_symlink("../outside.txt", path); }, "symbolic link"},
    };

    class UnreadJournal : public CommitJournal, public ::testing::WithParamInterface<unread_case>
    {
    };

    INSTANTIATE_TEST_SUITE_P(Files, UnreadJournal, ::testing::ValuesIn(unread_cases), [](const auto& info) { return std::string(info.param.name); });

    // On Linux ru_maxrss is the highest resident size so far, in kilobytes. It never falls, so the
    // difference of two calls is the growth of the peak between them.
    long PeakKilobytes()
    {
        rusage usage{};
        ::getrusage(RUSAGE_SELF, &usage);
        return usage.ru_maxrss;
    }

    TEST_P(UnreadJournal, IsRefusedByNameUnread)
    {
        const std::string path = (level / GetParam().beside).string() + "." + std::to_string(DeadPid()) + ".9.commit";
        GetParam().make(path);
        // The snapshot records files over 4096 bytes by size alone, so taking it does not itself
        // read a huge journal into memory.
        const auto before = Snapshot();
        const long peak_before = PeakKilobytes();
        log_capture log;
        // Recovery runs for both files because the marker case lies beside targets[1] and the
        // others beside targets[0].
        RecoverInterruptedSaves(targets[0], targets);
        RecoverInterruptedSaves(targets[1], targets);
        // The allowance is 65,536 kilobytes, or 64 MiB, far below the 2 GiB that reading the
        // smaller of the huge files would take.
        EXPECT_LT(PeakKilobytes() - peak_before, 64 * 1024);
        EXPECT_EQ(Snapshot(), before);
        EXPECT_EQ(ReadText(victim.string()), outside_text);
        const std::string text = log.Text();
        EXPECT_NE(text.find("error: Save journal \"" + path + "\" refused: "), std::string::npos) << text;
        EXPECT_NE(text.find(GetParam().refused), std::string::npos) << text;
    }

    std::size_t Count(const std::string& text, const std::string& words)
    {
        std::size_t count = 0;
        for (std::size_t at = text.find(words); at != std::string::npos; at = text.find(words, at + 1)) ++count;
        return count;
    }

    // Every load of the scene meets a refused journal again; the log says so once, until the
    // file by that name is another one. A name taken from the journal is printed escaped, so it
    // cannot begin a line of its own.
    TEST_F(CommitJournal, ARefusedJournalIsSaidOnceARun)
    {
        const std::string pid = std::to_string(DeadPid());
        const std::string journal = targets[0] + "." + pid + ".9.commit";
        // Paths are written with their length in front, so a name can hold a line break without
        // upsetting the lines after it.
        WriteText(journal, JournalText(false, {{"Level.json." + pid + ".1.tmp", "Level\nerror: forged \x1b[2J.json", ""}}, {}));
        log_capture log;
        for (int load = 0; load < 3; ++load) RecoverInterruptedSaves(targets[0], targets);
        EXPECT_EQ(Count(log.Text(), "Save journal"), 1u) << log.Text();
        EXPECT_EQ(Count(log.Text(), "\nerror: forged"), 0u) << log.Text();
        EXPECT_NE(log.Text().find("Level\\nerror: forged \\x1b[2J.json"), std::string::npos) << log.Text();

        // Same path, other contents: the new refusal is logged once more, so six loads in all
        // leave two lines.
        WriteText(journal, "not a journal at all");
        for (int load = 0; load < 3; ++load) RecoverInterruptedSaves(targets[0], targets);
        EXPECT_EQ(Count(log.Text(), "Save journal"), 2u) << log.Text();
        EXPECT_NE(log.Text().find("it is not a commit journal"), std::string::npos) << log.Text();
    }
}
