#include "serialization/content_print.h"
#include "serialization/temp_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace
{
    using serial_test::temp_folder;
    using serial_test::WriteText;

    // A file holds a print only with the very bytes it was taken of: another writer's change
    // that keeps the size (one character for another, two swapped) is a change all the same.
    TEST(ContentPrint, AFileHoldsItsPrintOnlyWithTheSameBytes)
    {
        const std::string written = "{\"Entities\": [{\"Name\": \"Crate\"}, {\"Name\": \"Sign\"}]}";
        struct file_case
        {
            const char* what;
            std::string now; // what the file holds when judged
            bool holds;
        };
        std::string one_changed = written;
        one_changed[12] = 'e';
        std::string swapped = written;
        std::swap(swapped[20], swapped[21]);
        const file_case cases[] = {
            {"as written", written, true},
            {"one byte changed, same size", one_changed, false},
            {"two bytes swapped, same size", swapped, false},
            {"one byte more", written + " ", false},
            {"one byte less", written.substr(1), false},
            {"emptied", "", false},
        };
        const temp_folder folder;
        const std::string file = folder.File("scene.json");
        const corvane::serial::content_print print = corvane::serial::PrintOf(written);
        for (const file_case& c : cases)
        {
            WriteText(file, c.now);
            EXPECT_EQ(corvane::serial::HoldsPrint(file, print), c.holds) << c.what;
            corvane::serial::content_print read;
            ASSERT_TRUE(corvane::serial::ReadPrint(file, read)) << c.what;
            EXPECT_EQ(read == print, c.holds) << c.what;
        }
    }

    // A name that is no regular file of its own holds no print, whatever it leads to.
    TEST(ContentPrint, NoPrintWithoutARegularFileOfThatName)
    {
        const temp_folder folder;
        const std::string written = "{}";
        const corvane::serial::content_print print = corvane::serial::PrintOf(written);
        WriteText(folder.File("real.json"), written);
        std::filesystem::create_symlink(folder.File("real.json"), folder.File("link.json"));
        std::filesystem::create_directory(folder.File("folder.json"));
        for (const char* name : {"missing.json", "link.json", "folder.json"})
        {
            EXPECT_FALSE(corvane::serial::HoldsPrint(folder.File(name), print)) << name;
            corvane::serial::content_print read;
            EXPECT_FALSE(corvane::serial::ReadPrint(folder.File(name), read)) << name;
        }
        EXPECT_TRUE(corvane::serial::HoldsPrint(folder.File("real.json"), print));
    }
}
