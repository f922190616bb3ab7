#include "serialization/set_aside.h"

#include "serialization/file_ops.h"
#include "serialization/temp_folder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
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
        FileOps().Link = [](const char*, const char*) {
            errno = EPERM;
            return -1;
        };
        set_aside_result kept = SetAside(file, ".kept");
        EXPECT_TRUE(kept.kept_as.empty());
        EXPECT_EQ(kept.error, "Operation not permitted");
        FileOps() = SystemFileOps();

        for (int number = 1; number <= max_set_aside_names; ++number) WriteText(Name(number), "taken");
        kept = SetAside(file, ".kept");
        EXPECT_TRUE(kept.kept_as.empty());
        EXPECT_EQ(kept.error, "the 100 names it may be kept under are taken");
        EXPECT_EQ(ReadText(file), "{,}");
        EXPECT_EQ(ReadText(Name(max_set_aside_names)), "taken");
    }
}
