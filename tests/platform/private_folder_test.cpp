#include "platform/private_folder.h"
#include "platform/system_temp_folder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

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

    constexpr const char* prefix = "corvane_held_test_";

    // A process that made a folder and holds it until it is killed.
    std::string MakeAndHold()
    {
        static std::optional<private_folder> held;
        held = private_folder::Make(prefix);
        if (!held) return {};
        std::ofstream(held->Path() / "TempScene.json") << "{}";
        return held->Path().string();
    }

    // A folder by the name Make gives, holding a holder's file that nobody holds.
    fs::path Unheld(const fs::path& path)
    {
        fs::create_directories(path);
        std::ofstream(path / ".holder") << "";
        std::ofstream(path / "TempScene.json") << "{}";
        return path;
    }

    // A folder goes once the process that held it was killed, and only then; a folder held by a
    // running process (another one, or this one), one not held yet, a link by such a name and a
    // folder by another name stay with what they hold.
    TEST(PrivateFolder, IsRemovedAsAbandonedOnlyOnceNoProcessHoldsIt)
    {
        const platform_test::system_temp_folder temp;
        const fs::path root = temp.Path();
        platform_test::waiting_process killed(MakeAndHold);
        platform_test::waiting_process running(MakeAndHold);
        std::optional<private_folder> own = private_folder::Make(prefix);
        ASSERT_TRUE(own);
        std::ofstream(own->Path() / "TempScene.json") << "{}";
        ASSERT_TRUE(fs::is_directory(killed.Said())) << killed.Said();
        ASSERT_TRUE(fs::is_directory(running.Said())) << running.Said();
        ASSERT_EQ(fs::path(killed.Said()).parent_path(), root);

        // Made by hand: never held (as one being made, or made by a program that held none)...
        const fs::path never_held = root / (std::string(prefix) + "Unheld");
        fs::create_directories(never_held);
        std::ofstream(never_held / "TempScene.json") << "{}";
        // ...a link by such a name to an unheld folder elsewhere, and unheld ones by other names.
        const fs::path link_target = Unheld(root / "elsewhere");
        const fs::path link = root / (std::string(prefix) + "Linked");
        fs::create_directory_symlink(link_target, link);
        const fs::path other_names[] = {Unheld(root / (std::string(prefix) + "Longer7")), Unheld(root / (std::string(prefix) + "ab.cde")),
                                        Unheld(root / "corvane_other_Unheld")};

        EXPECT_EQ(private_folder::RemoveAbandoned(prefix), std::vector<fs::path>{}) << "every process holding one runs";
        killed.Kill();
        EXPECT_EQ(private_folder::RemoveAbandoned(prefix), std::vector<fs::path>{killed.Said()});
        EXPECT_FALSE(fs::exists(killed.Said()));

        for (const fs::path& kept : {fs::path(running.Said()), own->Path(), never_held, link_target})
            EXPECT_TRUE(fs::exists(kept / "TempScene.json")) << kept;
        EXPECT_TRUE(fs::is_symlink(link));
        for (const fs::path& kept : other_names) EXPECT_TRUE(fs::exists(kept / "TempScene.json")) << kept;

        running.Kill();
        EXPECT_EQ(private_folder::RemoveAbandoned(prefix), std::vector<fs::path>{running.Said()});
        EXPECT_TRUE(fs::exists(own->Path() / "TempScene.json")) << "this process holds its own";
        own.reset();
        EXPECT_EQ(private_folder::RemoveAbandoned(prefix), std::vector<fs::path>{});
    }
}
