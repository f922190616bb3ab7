#include "platform/private_folder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <optional>

namespace
{
    namespace fs = std::filesystem;
    using corvane::platform::private_folder;

    // Each folder is new, this user's alone, and goes with what it holds when it is dropped; a
    // moved folder goes only with its last owner.
    TEST(PrivateFolder, IsNewPrivateAndGoesWithItsLastOwner)
    {
        std::optional<private_folder> first = private_folder::Make("corvane_private_test_");
        std::optional<private_folder> second = private_folder::Make("corvane_private_test_");
        ASSERT_TRUE(first && second);
        EXPECT_NE(first->Path(), second->Path());
        struct stat status{};
        ASSERT_EQ(::stat(first->Path().c_str(), &status), 0);
        EXPECT_TRUE(S_ISDIR(status.st_mode));
        EXPECT_EQ(status.st_mode & 0777, 0700u);

        const fs::path kept = first->Path();
        std::ofstream(kept / "TempScene.json") << "{}";
        private_folder moved = std::move(*first);
        first.reset();
        EXPECT_TRUE(fs::exists(kept / "TempScene.json")) << "the moved-from folder removed it";

        const fs::path replaced = second->Path();
        moved = std::move(*second);
        EXPECT_FALSE(fs::exists(kept)) << "the folder it replaced stays";
        EXPECT_TRUE(fs::exists(replaced));
        second.reset();
        { private_folder last = std::move(moved); }
        EXPECT_FALSE(fs::exists(replaced));
    }
}
