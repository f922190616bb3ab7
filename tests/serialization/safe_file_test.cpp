#include "temp_folder.h"

#include "serialization/json_writer.h"
#include "serialization/safe_file.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>

#include <sys/resource.h>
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
}
