#include "temp_folder.h"

#include "serialization/file_ops.h"
#include "serialization/json_writer.h"
#include "serialization/safe_file.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <random>
#include <thread>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
    using namespace serial_test;
    using namespace corvane::serial;

    const std::string old_text = "old contents";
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
            safe_file file(target);
            file.Write(large_text);
        }
        ExpectUntouched(target);
        ExpectOnly({"scene.json"});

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
        const auto previous_handler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limited = previous;
        limited.rlim_cur = safe_file::buffer_size;

        bool committed = true;
        {
            safe_file file(target);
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
        std::filesystem::permissions(folder.path, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
        safe_file file(target);
        file.Write(large_text);
        EXPECT_FALSE(file.Commit());
        std::filesystem::permissions(folder.path, std::filesystem::perms::owner_all);
        ExpectUntouched(target);
        ExpectOnly({"scene.json"});
    }

    TEST_F(SafeFile, TargetThatCannotBeReplacedFailsCleanly)
    {
        const std::string folder_target = folder.File("taken");
        std::filesystem::create_directory(folder_target);
        safe_file file(folder_target);
        file.Write("{}");
        EXPECT_FALSE(file.Commit());
        EXPECT_TRUE(std::filesystem::is_directory(folder_target));
        ExpectOnly({"scene.json", "taken"});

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
        ~file_ops_guard() { FileOps() = SystemFileOps(); }
    };

    // A scene and its entity table, saved together.
    class SafePair : public SafeFile
    {
    protected:
        void SetUp() override
        {
            SafeFile::SetUp();
            info = folder.File("info.json");
            WriteText(target, old_scene);
            WriteText(info, old_info);
        }

        bool SaveNewPair()
        {
            safe_file scene_file(target);
            safe_file info_file(info);
            scene_file.Write(new_scene);
            info_file.Write(new_info);
            return CommitTogether(scene_file, info_file);
        }

        // What the next load sees, once it has finished or undone what a killed save left.
        ::testing::AssertionResult OldPairOrNewPair()
        {
            RecoverInterruptedSaves(target);
            RecoverInterruptedSaves(info);
            const std::string scene_now = ReadText(target);
            const std::string info_now = ReadText(info);
            const bool old_pair = scene_now == old_scene && info_now == old_info;
            const bool new_pair = scene_now == new_scene && info_now == new_info;
            if (!old_pair && !new_pair)
                return ::testing::AssertionFailure() << "mismatched pair: scene of " << scene_now.size() << " bytes, info of " << info_now.size() << " bytes";
            if (folder.Entries() != std::vector<std::string>{"info.json", "scene.json"})
                return ::testing::AssertionFailure() << "files left behind: " << ::testing::PrintToString(folder.Entries());
            return ::testing::AssertionSuccess() << (new_pair ? "new pair" : "old pair");
        }

        // Runs a save of the new pair in a child process; `prepare` runs in the child first.
        // True when the save ran to its end, false when the child was killed part-way.
        template <typename Prepare, typename Kill>
        bool SaveInChild(Prepare&& prepare, Kill&& kill)
        {
            const pid_t child = ::fork();
            if (child == 0)
            {
                prepare();
                ::_exit(SaveNewPair() ? 0 : 1);
            }
            kill(child);
            int status = 0;
            ::waitpid(child, &status, 0);
            return WIFEXITED(status) && WEXITSTATUS(status) == 0;
        }

        std::string info;
        const std::string old_scene = std::string(100000, 'a');
        const std::string old_info = std::string(70000, 'b');
        const std::string new_scene = std::string(130000, 'c');
        const std::string new_info = std::string(90000, 'd');
    };

    // The second rename fails after the first target was replaced: the first is put back.
    TEST_F(SafePair, ARenameThatFailsPutsEveryTargetBack)
    {
        file_ops_guard guard;
        FileOps().Rename = [](const char* from, const char* to) {
            if (std::string_view(to).ends_with("info.json") && std::string_view(from).ends_with(".tmp"))
            {
                errno = EACCES;
                return -1;
            }
            return std::rename(from, to);
        };
        EXPECT_FALSE(SaveNewPair());
        EXPECT_EQ(ReadText(target), old_scene);
        EXPECT_EQ(ReadText(info), old_info);
        ExpectOnly({"info.json", "scene.json"});
    }

    TEST_F(SafePair, ANewPairReplacesAnOldOneOrCreatesOne)
    {
        ASSERT_TRUE(SaveNewPair());
        EXPECT_EQ(ReadText(target), new_scene);
        EXPECT_EQ(ReadText(info), new_info);
        ExpectOnly({"info.json", "scene.json"});

        std::filesystem::remove(target);
        std::filesystem::remove(info);
        ASSERT_TRUE(SaveNewPair());
        EXPECT_TRUE(OldPairOrNewPair());
        EXPECT_EQ(ReadText(info), new_info);
    }

    // Counts the file calls of a save and kills the process at the chosen one, so every step of
    // the commit is a point of death in turn.
    namespace kill_at
    {
        int calls_left = 0;

        void Tick()
        {
            if (calls_left-- == 0) ::raise(SIGKILL);
        }

        file_ops Counting()
        {
            return {
                .Rename = [](const char* from, const char* to) { Tick(); return SystemFileOps().Rename(from, to); },
                .Link = [](const char* existing, const char* name) { Tick(); return SystemFileOps().Link(existing, name); },
                .Unlink = [](const char* path) { Tick(); return SystemFileOps().Unlink(path); },
                .Fsync = [](int fd) { Tick(); return SystemFileOps().Fsync(fd); },
            };
        }
    }

    TEST_F(SafePair, KilledAtEveryStepTheNextLoadSeesTheOldPairOrTheNew)
    {
        int steps = 0;
        bool finished = false;
        bool saw_old = false;
        bool saw_new = false;
        for (; !finished && steps < 200; ++steps)
        {
            WriteText(target, old_scene);
            WriteText(info, old_info);
            finished = SaveInChild([steps] { kill_at::calls_left = steps; FileOps() = kill_at::Counting(); }, [](pid_t) {});
            const auto seen = OldPairOrNewPair();
            ASSERT_TRUE(seen) << "killed at file call " << steps;
            (std::strcmp(seen.message(), "new pair") == 0 ? saw_new : saw_old) = true;
        }
        EXPECT_TRUE(finished) << "the save never ran to its end";
        EXPECT_TRUE(saw_old && saw_new) << "over " << steps << " points of death";
    }

    // Kills at random moments, with every file call slowed so the moments fall inside the commit.
    TEST_F(SafePair, KilledAtRandomMomentsTheNextLoadSeesTheOldPairOrTheNew)
    {
        std::mt19937 random(12345);
        std::uniform_int_distribution<int> delay_us(0, 40000);
        for (int trial = 0; trial < 24; ++trial)
        {
            WriteText(target, old_scene);
            WriteText(info, old_info);
            const int delay = delay_us(random);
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
                    std::this_thread::sleep_for(std::chrono::microseconds(delay));
                    ::kill(child, SIGKILL);
                });
            ASSERT_TRUE(OldPairOrNewPair()) << "killed after " << delay << " us";
        }
    }
}
