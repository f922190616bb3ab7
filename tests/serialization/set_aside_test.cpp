#include "serialization/set_aside.h"

#include "serialization/file_ops.h"
#include "serialization/temp_folder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace
{
    using namespace corvane::serial;
    using serial_test::ReadText;
    using serial_test::WriteText;

    struct set_aside_fixture : ::testing::Test
    {
        serial_test::temp_folder folder;
        const std::string file = folder.File("list.texture");

        ~set_aside_fixture() override { FileOps() = SystemFileOps(); }

        std::string Name(int number) const { return file + ".kept" + (number > 1 ? "." + std::to_string(number) : ""); }
    };

    // The file goes to the first free name; the names taken keep what they held.
    TEST_F(set_aside_fixture, TakesTheFirstFreeNameAndNeverWritesOverAnother)
    {
        WriteText(file, "{,}");
        WriteText(Name(1), "first");
        WriteText(Name(2), "second");
        const set_aside_result kept = SetAside(file, ".kept");
        EXPECT_EQ(kept.kept_as, Name(3));
        EXPECT_FALSE(kept.kept_before);
        EXPECT_TRUE(kept.error.empty());
        EXPECT_EQ(folder.Entries(), (std::vector<std::string>{"list.texture.kept", "list.texture.kept.2", "list.texture.kept.3"}));
        EXPECT_EQ(ReadText(Name(1)), "first");
        EXPECT_EQ(ReadText(Name(2)), "second");
        EXPECT_EQ(ReadText(Name(3)), "{,}");
    }

    // Set aside again with the same bytes, the file is not kept twice.
    TEST_F(set_aside_fixture, ANameHoldingTheSameBytesKeepsItOnce)
    {
        WriteText(Name(1), "other");
        WriteText(Name(2), "{,}");
        WriteText(file, "{,}");
        const set_aside_result kept = SetAside(file, ".kept");
        EXPECT_EQ(kept.kept_as, Name(2));
        EXPECT_TRUE(kept.kept_before);
        EXPECT_EQ(folder.Entries(), (std::vector<std::string>{"list.texture.kept", "list.texture.kept.2"}));
        EXPECT_EQ(ReadText(Name(1)), "other");
    }

    // A file that cannot be moved, or finds every name taken, stays where it is, with the reason.
    TEST_F(set_aside_fixture, AFileThatCannotBeMovedStaysWithTheReason)
    {
        WriteText(file, "{,}");
        struct refusal
        {
            const char* label;
            file_ops ops;
        };
        const refusal refusals[] = {
            {"the rename is refused", {.RenameNoReplace = [](const char*, const char*) { errno = EPERM; return -1; }}},
            {"the file system cannot rename without replacing, and refuses the link",
             {.RenameNoReplace = [](const char*, const char*) { errno = EINVAL; return -1; },
              .Link = [](const char*, const char*) { errno = EPERM; return -1; }}},
        };
        for (const refusal& r : refusals)
        {
            SCOPED_TRACE(r.label);
            FileOps() = SystemFileOps();
            if (r.ops.RenameNoReplace) FileOps().RenameNoReplace = r.ops.RenameNoReplace;
            if (r.ops.Link) FileOps().Link = r.ops.Link;
            const set_aside_result kept = SetAside(file, ".kept");
            EXPECT_TRUE(kept.kept_as.empty());
            EXPECT_EQ(kept.error, "Operation not permitted");
            EXPECT_EQ(folder.Entries(), (std::vector<std::string>{"list.texture"}));
        }
        FileOps() = SystemFileOps();

        for (int number = 1; number <= max_set_aside_names; ++number) WriteText(Name(number), "taken");
        const set_aside_result kept = SetAside(file, ".kept");
        EXPECT_TRUE(kept.kept_as.empty());
        EXPECT_EQ(kept.error, "the 100 names it may be kept under are taken");
        EXPECT_EQ(ReadText(file), "{,}");
        EXPECT_EQ(ReadText(Name(max_set_aside_names)), "taken");
    }

    // Where the file system cannot rename without replacing, the file is linked under its new
    // name before the old goes: a name taken is still never written over.
    TEST_F(set_aside_fixture, WithoutARenameThatSparesTakenNamesTheFileIsLinkedThenUnlinked)
    {
        for (const int lacking : {EINVAL, ENOSYS})
        {
            SCOPED_TRACE(std::strerror(lacking));
            static int lacking_error;
            lacking_error = lacking;
            FileOps().RenameNoReplace = [](const char*, const char*) {
                errno = lacking_error;
                return -1;
            };
            WriteText(file, "{,}");
            WriteText(Name(1), "first");
            const set_aside_result kept = SetAside(file, ".kept");
            EXPECT_EQ(kept.kept_as, Name(2));
            EXPECT_TRUE(kept.error.empty()) << kept.error;
            EXPECT_EQ(ReadText(Name(1)), "first");
            EXPECT_EQ(ReadText(Name(2)), "{,}");
            EXPECT_EQ(folder.Entries(), (std::vector<std::string>{"list.texture.kept", "list.texture.kept.2"}));
            std::filesystem::remove(Name(2));
        }
    }

    // Another writer (a second editor, say) may rename a new file in under the name at any moment.
    // The set-aside moves the old file away in one step and never removes anything at that
    // name afterwards, so the new file stays, whether the old one is kept anew or was kept before.
    namespace another_writer
    {
        std::string target;
        std::string new_file;
        bool arrived = false;

        // Renames the new file in, once, as a save does.
        void Arrive()
        {
            if (std::exchange(arrived, true)) return;
            ASSERT_EQ(std::rename(new_file.c_str(), target.c_str()), 0);
        }

        // Each moment it may arrive at: right after the set-aside moves a file, or right
        // before it removes one.
        file_ops ArrivingAfterAMove()
        {
            file_ops ops = SystemFileOps();
            ops.RenameNoReplace = [](const char* from, const char* to) {
                const int result = SystemFileOps().RenameNoReplace(from, to);
                if (result == 0) Arrive();
                return result;
            };
            ops.Link = [](const char* existing, const char* name) {
                const int result = SystemFileOps().Link(existing, name);
                if (result == 0) Arrive();
                return result;
            };
            return ops;
        }

        file_ops ArrivingBeforeARemoval()
        {
            file_ops ops = SystemFileOps();
            ops.Unlink = [](const char* path) {
                Arrive();
                return SystemFileOps().Unlink(path);
            };
            return ops;
        }
    }

    TEST_F(set_aside_fixture, ANewFileRenamedInMeanwhileIsNeverRemoved)
    {
        struct moment
        {
            const char* label;
            file_ops (*ops)();
        };
        const moment moments[] = {
            {"right after the move", &another_writer::ArrivingAfterAMove},
            {"right before a removal", &another_writer::ArrivingBeforeARemoval},
        };
        // Kept anew, the file takes the first name; kept before, that name holds its bytes already.
        for (const bool kept_before : {false, true})
        {
            for (const moment& m : moments)
            {
                SCOPED_TRACE(std::string(m.label) + (kept_before ? ", its bytes kept before" : ", its bytes new"));
                for (const std::string& entry : folder.Entries()) std::filesystem::remove(folder.File(entry));
                WriteText(file, "{,}");
                if (kept_before) WriteText(Name(1), "{,}");
                another_writer::target = file;
                another_writer::new_file = folder.File("new.tmp");
                another_writer::arrived = false;
                WriteText(another_writer::new_file, "{\"New\": \"new.dds 1\"}");
                FileOps() = m.ops();

                const set_aside_result kept = SetAside(file, ".kept");
                FileOps() = SystemFileOps();
                // A moment the set-aside does not have: the writer comes after it.
                another_writer::Arrive();
                EXPECT_TRUE(kept.error.empty()) << kept.error;
                EXPECT_EQ(kept.kept_before, kept_before);
                EXPECT_EQ(folder.Entries(), (std::vector<std::string>{"list.texture", "list.texture.kept"}));
                EXPECT_EQ(ReadText(file), "{\"New\": \"new.dds 1\"}") << "the new file was removed";
                EXPECT_EQ(ReadText(kept.kept_as), "{,}");
            }
        }
    }
}
