/*
 * Checks that content given to safe_file reaches its target only when a commit succeeds, and that
 * files saved as a group change together. The SafeFile tests run in one process; several SafeGroup
 * tests save from a forked child that dies part-way, then run the recovery and expect all old or
 * all new files with nothing left over. File calls go through the FileOps() table, which is shared
 * by the whole process: a test that changes it in the parent holds a file_ops_guard, while a child
 * changes only its own copy.
 */
#include "kill_at_file_call.h"
#include "temp_folder.h"

#include "serialization/file_ops.h"
#include "serialization/json_writer.h"
#include "serialization/safe_file.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <memory>
#include <random>
#include <thread>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
    using namespace serial_test;
    using namespace corvane::serial;

    const std::string old_text = "old contents";
    // More than three full buffers with 17 bytes over, so a write has to empty the buffer several
    // times and still finish a partial one at commit.
    const std::string large_text(3 * safe_file::buffer_size + 17, 'x');

    class SafeFile : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            target = folder.File("scene.json");
            WriteText(target, old_text);
        }

        // The target as it was and nothing else in the folder: no temporary file left behind.
        void ExpectUntouched(const std::string& path)
        {
            EXPECT_EQ(ReadText(path), old_text);
        }
        void ExpectOnly(std::vector<std::string> names)
        {
            // Lets callers name the files in whatever order they like.
            std::sort(names.begin(), names.end());
            EXPECT_EQ(folder.Entries(), names);
        }

        temp_folder folder;
        std::string target;
    };

    TEST_F(SafeFile, CommitReplacesTheTarget)
    {
        safe_file file(target);
        file.Write(large_text);
        EXPECT_EQ(ReadText(target), old_text) << "the target changes only on commit";
        ASSERT_TRUE(file.Commit());
        EXPECT_EQ(ReadText(target), large_text);
        ExpectOnly({"scene.json"});
    }

    TEST_F(SafeFile, CommitCreatesAMissingTarget)
    {
        const std::string fresh = folder.File("fresh.json");
        safe_file file(fresh);
        file.Write("{}");
        ASSERT_TRUE(file.Commit());
        EXPECT_EQ(ReadText(fresh), "{}");
        ExpectOnly({"fresh.json", "scene.json"});
    }

    TEST_F(SafeFile, AbandonedOrFailedWritesLeaveTheTarget)
    {
        {
            // The block ends without a commit, so the destructor alone has to remove the temporary
            // file.
            safe_file file(target);
            file.Write(large_text);
        }
        ExpectUntouched(target);
        ExpectOnly({"scene.json"});

        // This one is still alive at the last check below, so here the failed Commit has to clean
        // up, not the destructor.
        safe_file failed(target);
        failed.Write(large_text);
        failed.Fail();
        EXPECT_FALSE(failed.Commit());
        ExpectUntouched(target);
        ExpectOnly({"scene.json"});
    }

    // Root ignores folder permissions, so a real write error comes from the file size limit.
    TEST_F(SafeFile, WriteErrorLeavesTheTarget)
    {
        rlimit previous{};
        ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &previous), 0);
        // Going over the limit raises SIGXFSZ, which ends the process by default. Ignored, it lets
        // the write return an error that safe_file can report.
        const auto previous_handler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limited = previous;
        // Only the soft limit is lowered, as a process may raise that one again without
        // privileges. The text is over three times this size, so writing it must fail.
        limited.rlim_cur = safe_file::buffer_size;

        bool committed = true;
        {
            safe_file file(target);
            // Set after the file is open and lifted right after Commit: the limit covers every
            // file this process writes, including test output sent to one.
            ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);
            file.Write(large_text);
            committed = file.Commit();
            ::setrlimit(RLIMIT_FSIZE, &previous);
        }
        std::signal(SIGXFSZ, previous_handler);

        EXPECT_FALSE(committed);
        ExpectUntouched(target);
        ExpectOnly({"scene.json"});
    }

    TEST_F(SafeFile, ReadOnlyFolderLeavesTheTarget)
    {
        if (::geteuid() == 0) GTEST_SKIP() << "root writes into read-only folders";
        // Reading and entering stay allowed, so the target can still be found, but no temporary
        // file can be created beside it.
        std::filesystem::permissions(folder.path, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
        safe_file file(target);
        file.Write(large_text);
        EXPECT_FALSE(file.Commit());
        // Restored before the checks, because nothing can be removed from the folder without write
        // permission.
        std::filesystem::permissions(folder.path, std::filesystem::perms::owner_all);
        ExpectUntouched(target);
        ExpectOnly({"scene.json"});
    }

    TEST_F(SafeFile, TargetThatCannotBeReplacedFailsCleanly)
    {
        const std::string folder_target = folder.File("taken");
        // A regular file cannot be renamed over a directory, so this target can never be replaced.
        std::filesystem::create_directory(folder_target);
        safe_file file(folder_target);
        file.Write("{}");
        EXPECT_FALSE(file.Commit());
        EXPECT_TRUE(std::filesystem::is_directory(folder_target));
        ExpectOnly({"scene.json", "taken"});

        // The parent folder does not exist, so the object is bad from the start. Write must still
        // be harmless on it, and Commit must say no.
        safe_file nowhere(folder.File("missing/scene.json"));
        EXPECT_FALSE(nowhere.IsGood());
        nowhere.Write("{}");
        EXPECT_FALSE(nowhere.Commit());
        ExpectOnly({"scene.json", "taken"});
    }

    TEST_F(SafeFile, PairIsReplacedOnlyWhenBothWereWritten)
    {
        const std::string info = folder.File("info.json");
        WriteText(info, old_text);
        {
            // The scene is complete and could be committed alone; the failure of its partner must
            // hold it back. The block destroys both objects before the same targets are opened
            // again.
            safe_file scene_file(target);
            safe_file info_file(info);
            scene_file.Write("scene");
            info_file.Write("info");
            info_file.Fail();
            EXPECT_FALSE(CommitTogether(scene_file, info_file));
        }
        ExpectUntouched(target);
        ExpectUntouched(info);
        ExpectOnly({"info.json", "scene.json"});

        safe_file scene_file(target);
        safe_file info_file(info);
        scene_file.Write("scene");
        info_file.Write("info");
        ASSERT_TRUE(CommitTogether(scene_file, info_file));
        EXPECT_EQ(ReadText(target), "scene");
        EXPECT_EQ(ReadText(info), "info");
        ExpectOnly({"info.json", "scene.json"});
    }

    TEST_F(SafeFile, UnfinishedJsonDocumentIsNotSaved)
    {
        json_writer file(target);
        // The object and the array are both left open. The bytes themselves could be written
        // without error, so Close has to look at whether the document is complete.
        file.writer.StartObject();
        file.writer.Key("Entities");
        file.writer.StartArray();
        EXPECT_FALSE(file.Close());
        ExpectUntouched(target);
        ExpectOnly({"scene.json"});
    }

    TEST_F(SafeFile, JsonPairWithAnUnfinishedDocumentSavesNeither)
    {
        const std::string info = folder.File("info.json");
        WriteText(info, old_text);
        json_writer scene_file(target);
        json_writer info_file(info);
        // The first document is finished and the second is not, so both have to be checked before
        // either target is replaced.
        scene_file.writer.StartObject();
        scene_file.writer.EndObject();
        info_file.writer.StartObject();
        EXPECT_FALSE(CloseTogether(scene_file, info_file));
        ExpectUntouched(target);
        ExpectUntouched(info);
        ExpectOnly({"info.json", "scene.json"});
    }

    // Puts the system's file calls back, whatever a test replaced.
    struct file_ops_guard
    {
        // A destructor, so that the table is also put back when a failed assertion leaves the test
        // early.
        ~file_ops_guard() { FileOps() = SystemFileOps(); }
    };

    // Files saved as one: a scene and its entity table side by side, and a scene with its
    // entity table and texture list in a folder of its own, as the editor saves it.
    struct group_layout
    {
        const char* name;
        std::vector<std::string> files;
    };

    // The second layout spreads over two folders, so leftovers may lie in either and recovery has
    // to reach both. The order counts too: the last file of each list is the one the tests make
    // fail.
    const group_layout group_layouts[] = {
        {"Pair", {"scene.json", "info.json"}},
        {"SceneWithItsFolder", {"Level.json", "Level/Level_EntityInfo.json", "Level/Level.texture"}},
    };

    class SafeGroup : public ::testing::TestWithParam<group_layout>
    {
    protected:
        void SetUp() override
        {
            for (std::size_t i = 0; i < GetParam().files.size(); ++i)
            {
                targets.push_back(folder.File(GetParam().files[i]));
                // The subfolder must exist before WriteOld puts a file there; for a folder that
                // already exists the call does nothing.
                std::filesystem::create_directories(std::filesystem::path(targets.back()).parent_path());
                // Every text has its own letter, and a file's old and new lengths differ: the
                // first goes from 100000 times 'a' to 130000 times 'n', the second from 90000
                // times 'b' to 110000 times 'o'. The sizes in a failure message thus tell which
                // version each file holds.
                old_texts.push_back(std::string(100000 - 10000 * i, static_cast<char>('a' + i)));
                new_texts.push_back(std::string(130000 - 20000 * i, static_cast<char>('n' + i)));
            }
            WriteOld();
        }

        void WriteOld()
        {
            for (std::size_t i = 0; i < targets.size(); ++i) WriteText(targets[i], old_texts[i]);
        }

        // With `fail_last`, the last file finds its content unusable before the commit.
        bool SaveNewGroup(bool fail_last = false)
        {
            // Owns the files, while `group` only borrows pointers to them; it therefore has to
            // outlive the commit.
            std::vector<std::unique_ptr<safe_file>> files;
            std::vector<safe_file*> group;
            for (std::size_t i = 0; i < targets.size(); ++i)
            {
                files.push_back(std::make_unique<safe_file>(targets[i]));
                files.back()->Write(new_texts[i]);
                group.push_back(files.back().get());
            }
            if (fail_last) files.back()->Fail();
            return CommitTogether(group);
        }

        // Every file under the folder, as paths relative to it.
        std::vector<std::string> AllFiles() const
        {
            std::vector<std::string> names;
            // Goes into subfolders and keeps paths relative, so the result has the same form as
            // the layout's list. Folders are not listed, since a layout may have one of its own.
            for (const auto& entry : std::filesystem::recursive_directory_iterator(folder.path))
                if (!entry.is_directory()) names.push_back(std::filesystem::relative(entry.path(), folder.path).string());
            std::sort(names.begin(), names.end());
            return names;
        }

        std::vector<std::string> Expected() const
        {
            std::vector<std::string> names = GetParam().files;
            std::sort(names.begin(), names.end());
            return names;
        }

        // What the next load sees once it has finished or undone what a killed save left. Any
        // one of the files is enough to find the save and to clear what it left beside every
        // file: a load may begin with any of them, and knows which files are saved with it.
        ::testing::AssertionResult AllOldOrAllNew(std::size_t recover_from = 0)
        {
            // Has to run before anything is read, as an interrupted commit may have replaced some
            // targets and not others.
            RecoverInterruptedSaves(targets[recover_from], targets);
            bool all_old = true;
            bool all_new = true;
            std::string sizes;
            for (std::size_t i = 0; i < targets.size(); ++i)
            {
                const std::string now = ReadText(targets[i]);
                // Each file clears the flag it does not match, so a mixture clears both. Sizes
                // 130000 and 90000 for the pair mean a new first file, which clears all_old, and
                // an old second one, which clears all_new.
                all_old = all_old && now == old_texts[i];
                all_new = all_new && now == new_texts[i];
                sizes += " " + std::to_string(now.size());
            }
            if (!all_old && !all_new) return ::testing::AssertionFailure() << "old and new files mixed; sizes:" << sizes;
            if (AllFiles() != Expected())
                return ::testing::AssertionFailure() << "files left behind: " << ::testing::PrintToString(AllFiles());
            // The message carries the outcome, which callers read to learn which of the two
            // versions they got.
            return ::testing::AssertionSuccess() << (all_new ? "new" : "old");
        }

        // Runs a save of the new files in a child process; `prepare` runs in the child first.
        // True when the save ran to its end, false when the child was killed part-way.
        template <typename Prepare, typename Kill>
        bool SaveInChild(Prepare&& prepare, Kill&& kill)
        {
            const pid_t child = ::fork();
            if (child == 0)
            {
                // The child leaves through _exit, so no destructor of the copied fixture runs in
                // it; otherwise it could delete the folder the parent is about to inspect.
                prepare();
                ::_exit(SaveNewGroup() ? 0 : 1);
            }
            kill(child);
            // Waiting makes sure the child is gone and changes no more files before the caller
            // looks at them.
            int status = 0;
            ::waitpid(child, &status, 0);
            // A child ended by a signal has not exited, and a save that returned false exits with
            // 1, so both count as unfinished.
            return WIFEXITED(status) && WEXITSTATUS(status) == 0;
        }

        temp_folder folder;
        std::vector<std::string> targets;
        std::vector<std::string> old_texts;
        std::vector<std::string> new_texts;
    };

    INSTANTIATE_TEST_SUITE_P(Layouts, SafeGroup, ::testing::ValuesIn(group_layouts), [](const auto& info) { return std::string(info.param.name); });

    // The last rename fails after the others replaced their targets: every one is put back.
    TEST_P(SafeGroup, ARenameThatFailsPutsEveryTargetBack)
    {
        file_ops_guard guard;
        // Static because a lambda has to capture nothing to become a function pointer. It is
        // assigned separately, as an initialiser would run only for the first layout and keep that
        // path for the second.
        static std::string last_target;
        last_target = targets.back();
        FileOps().Rename = [](const char* from, const char* to) {
            // Fails only the step that moves the new file into place. A rename onto the same
            // target from a name without ".tmp" still works, so putting an old file back is not
            // blocked.
            if (std::string_view(to) == last_target && std::string_view(from).ends_with(".tmp"))
            {
                errno = EACCES;
                return -1;
            }
            return std::rename(from, to);
        };
        EXPECT_FALSE(SaveNewGroup());
        // Read without calling the recovery first: the failed commit itself must have undone its
        // renames.
        for (std::size_t i = 0; i < targets.size(); ++i) EXPECT_EQ(ReadText(targets[i]), old_texts[i]) << targets[i];
        EXPECT_EQ(AllFiles(), Expected());
    }

    TEST_P(SafeGroup, OneUnwritableFileSavesNone)
    {
        EXPECT_FALSE(SaveNewGroup(true));
        EXPECT_TRUE(AllOldOrAllNew());
        // The check before accepts either version, so this pins it to the old one.
        EXPECT_EQ(ReadText(targets.front()), old_texts.front());
    }

    TEST_P(SafeGroup, NewFilesReplaceOldOnesOrCreateThem)
    {
        ASSERT_TRUE(SaveNewGroup());
        EXPECT_EQ(AllOldOrAllNew().message(), std::string("new"));

        // The second save finds no targets, so there is nothing to keep aside and every file has
        // to be created.
        for (const std::string& target : targets) std::filesystem::remove(target);
        ASSERT_TRUE(SaveNewGroup());
        for (std::size_t i = 0; i < targets.size(); ++i) EXPECT_EQ(ReadText(targets[i]), new_texts[i]);
        EXPECT_EQ(AllFiles(), Expected());
    }

    // The next load may open any of the files first: recovery starts from each in turn.
    TEST_P(SafeGroup, KilledAtEveryStepTheNextLoadSeesAllOldOrAllNew)
    {
        int steps = 0;
        bool finished = false;
        // An early death should leave the old files and a completed save the new ones. Seeing both
        // shows that the rounds span the change from one to the other.
        bool saw_old = false;
        bool saw_new = false;
        // Each round lets the child get one file call further than the last, until a save runs to
        // its end. The cap of 400 stops a save that never would.
        for (; !finished && steps < 400; ++steps)
        {
            WriteOld();
            // The table is replaced after the fork, so the parent's stays as it is and no guard is
            // needed. The parent has nothing to kill, because the child ends itself when its calls
            // run out.
            finished = SaveInChild([steps] { kill_at::calls_left = steps; FileOps() = kill_at::Counting(); }, [](pid_t) {});
            // Takes the files in turn: with three of them, rounds 0, 1, 2 and 3 recover from files
            // 0, 1, 2 and 0.
            const auto seen = AllOldOrAllNew(static_cast<std::size_t>(steps) % targets.size());
            ASSERT_TRUE(seen) << "killed at file call " << steps;
            (std::strcmp(seen.message(), "new") == 0 ? saw_new : saw_old) = true;
        }
        EXPECT_TRUE(finished) << "the save never ran to its end";
        EXPECT_TRUE(saw_old && saw_new) << "over " << steps << " points of death";
        RecordProperty("points_of_death", steps);
    }

    // Kills at random moments, with every file call slowed so the moments fall inside the commit.
    TEST_P(SafeGroup, KilledAtRandomMomentsTheNextLoadSeesAllOldOrAllNew)
    {
        // A fixed seed gives the same delays on each run, so a failing delay can be tried again,
        // although scheduling still shifts the exact moment.
        std::mt19937 random(12345);
        // Up to 60 ms, set against the 1 ms sleep before every file call, so that deaths are
        // spread over many steps.
        std::uniform_int_distribution<int> delay_us(0, 60000);
        for (int trial = 0; trial < 24; ++trial)
        {
            WriteOld();
            const int delay = delay_us(random);
            // The result is ignored, since a save that finishes before its kill is as valid here
            // as one cut short.
            SaveInChild(
                [] {
                    FileOps() = {
                        .Rename = [](const char* from, const char* to) { ::usleep(1000); return std::rename(from, to); },
                        .Link = [](const char* existing, const char* name) { ::usleep(1000); return ::link(existing, name); },
                        .Unlink = [](const char* path) { ::usleep(1000); return ::unlink(path); },
                        .Fsync = [](int fd) { ::usleep(1000); return ::fsync(fd); },
                    };
                },
                [delay](pid_t child) {
                    // A child that has already finished keeps its process id until it is waited
                    // for, so a late signal cannot hit another process.
                    std::this_thread::sleep_for(std::chrono::microseconds(delay));
                    ::kill(child, SIGKILL);
                });
            ASSERT_TRUE(AllOldOrAllNew(static_cast<std::size_t>(trial) % targets.size())) << "killed after " << delay << " us";
        }
    }

    // More files than a journal may list are not saved at all: recovery would refuse their journal.
    TEST_F(SafeFile, TooManyFilesForOneJournalSaveNone)
    {
        std::vector<std::unique_ptr<safe_file>> files;
        std::vector<safe_file*> group;
        // Only the first file exists beforehand, so the refusal must both keep old content and
        // leave eight new names uncreated.
        for (int i = 0; i < 9; ++i)
        {
            files.push_back(std::make_unique<safe_file>(i == 0 ? target : folder.File("file" + std::to_string(i))));
            files.back()->Write("new");
            group.push_back(files.back().get());
        }
        EXPECT_FALSE(CommitTogether(group));
        ExpectUntouched(target);
        // The files are still open objects here, so the temporary ones must have been removed by
        // the refused commit.
        ExpectOnly({"scene.json"});
    }

    // A file the user protected from writing is refused, not replaced behind their back.
    TEST_F(SafeFile, AWriteProtectedTargetIsRefusedAndKept)
    {
        // No write bit is left, not even for the owner. The test is not skipped for root, who
        // could open the file for writing regardless, so the refusal has to hold there too.
        std::filesystem::permissions(target, std::filesystem::perms::owner_read | std::filesystem::perms::group_read);
        // The inode is compared because renaming a new file over the old one would change it even
        // if content and mode were copied faithfully.
        struct stat before{};
        ASSERT_EQ(::stat(target.c_str(), &before), 0);
        safe_file file(target);
        EXPECT_FALSE(file.IsGood());
        file.Write(large_text);
        EXPECT_FALSE(file.Commit());
        ExpectUntouched(target);
        struct stat after{};
        ASSERT_EQ(::stat(target.c_str(), &after), 0);
        EXPECT_EQ(after.st_ino, before.st_ino) << "the file itself stays, not a copy";
        EXPECT_EQ(after.st_mode, before.st_mode);
        EXPECT_EQ(after.st_uid, before.st_uid);
        ExpectOnly({"scene.json"});
    }

    // The saved file keeps the permissions the old one had, not those a new file would get.
    TEST_F(SafeFile, AReplacedTargetKeepsItsPermissions)
    {
        using std::filesystem::perms;
        // The modes are 0600 and 0744. Under the common umask of 022 a new file gets 0644, which
        // is neither, so a match means the old mode was carried over.
        for (const perms mode : {perms::owner_read | perms::owner_write, perms::owner_all | perms::group_read | perms::others_read})
        {
            std::filesystem::permissions(target, mode);
            safe_file file(target);
            file.Write("new");
            ASSERT_TRUE(file.Commit());
            EXPECT_EQ(ReadText(target), "new");
            EXPECT_EQ(std::filesystem::status(target).permissions(), mode);
        }
    }
}
