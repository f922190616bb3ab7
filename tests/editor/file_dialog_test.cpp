/*
 * Checks the file dialog's state by calling its methods and reading its public fields, with no
 * window opened. The directory tests run on a real temporary folder: a read fills the folder and
 * file lists, and a click on a folder or a path token then changes the current path, the tokens
 * and the lists together. Filters, types and mode are set before the read they are tested with.
 * The other tests feed plain strings to the mount table, type list, path and name comparison code.
 */
#include "editor/file_dialog.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace
{
    namespace fs = std::filesystem;
    using corvane::editor::file_dialog;
    using Names = std::vector<std::string>;

    // A folder tree per test: two folders (one hidden), three files (one hidden), a pipe and a
    // broken link, which a dialog never lists.
    struct dialog_tree : ::testing::Test
    {
        // Absolute and without a trailing slash; Root() adds the slash that the dialog's folder
        // paths end with.
        fs::path root;
        file_dialog dialog;

        dialog_tree()
        {
            // mkdtemp writes the unique name over the six X's, so it needs a writable string. The
            // result goes through canonical because the tests compare paths as text, and a
            // temporary folder reached through a link could be spelled in two ways.
            std::string pattern = (fs::temp_directory_path() / "corvane_dialog_XXXXXX").string();
            if (::mkdtemp(pattern.data())) root = fs::canonical(pattern);
            fs::create_directories(root / "Alpha" / "Inner");
            fs::create_directories(root / "beta");
            fs::create_directories(root / ".git");
            for (const char* name : {"a.json", "B.prefab", ".hidden.json", "Alpha/Inner/deep.json"}) std::ofstream(root / name) << "{}";
            ::mkfifo((root / "pipe").c_str(), 0600);
            // create_symlink does not check its target, and nothing creates "nowhere", so the link
            // stays broken.
            fs::create_symlink(root / "nowhere", root / "dangling");
        }
        ~dialog_tree() override
        {
            // With an error code remove_all does not throw a filesystem error, which would end the
            // program if it left a destructor.
            std::error_code ignored;
            fs::remove_all(root, ignored);
        }

        std::string Root() const { return root.string() + "/"; }

        static Names NamesOf(const std::vector<file_dialog::entry>& entries)
        {
            Names names;
            for (const auto& e : entries) names.push_back(e.name);
            return names;
        }
        // The filtered lists hold pointers to entries, where folders and files hold the entries
        // themselves.
        static Names NamesOf(const std::vector<const file_dialog::entry*>& entries)
        {
            Names names;
            for (const auto* e : entries) names.push_back(e->name);
            return names;
        }
        // Gives the index OnDirClick expects, counted in filtered_folders and not in folders, so
        // look it up again after each read. A missing name gives the list's size, which is no
        // valid index and also serves to show that an entry is absent.
        std::size_t FolderIndex(const std::string& name) const
        {
            for (std::size_t i = 0; i < dialog.filtered_folders.size(); ++i)
                if (dialog.filtered_folders[i]->name == name) return i;
            return dialog.filtered_folders.size();
        }
    };

    TEST_F(dialog_tree, ReadingListsFoldersAndFilesSortedWithoutCase)
    {
        dialog.current_extension = "*.*";
        ASSERT_TRUE(dialog.ReadDirectory(Root()));
        // '.' sorts before letters, which puts ".." and ".git" first. The files show that case is
        // ignored: by byte value "B.prefab" (66) would come before "a.json" (97).
        EXPECT_EQ(NamesOf(dialog.folders), (Names{"..", ".git", "Alpha", "beta"}));
        EXPECT_EQ(NamesOf(dialog.files), (Names{".hidden.json", "a.json", "B.prefab"}));
        EXPECT_TRUE(dialog.folders[1].hidden);
        EXPECT_FALSE(dialog.folders[0].hidden) << "the parent entry is never hidden";
        EXPECT_TRUE(dialog.files[0].hidden);
        EXPECT_FALSE(dialog.files[1].hidden);
        EXPECT_EQ(dialog.selected_index, -1);
    }

    TEST_F(dialog_tree, SelectModeListsFoldersOnly)
    {
        dialog.mode = file_dialog::select_mode;
        ASSERT_TRUE(dialog.ReadDirectory(Root()));
        EXPECT_TRUE(dialog.files.empty());
        // The parent entry counts too: "..", ".git", "Alpha" and "beta".
        EXPECT_EQ(dialog.folders.size(), 4u);
    }

    TEST_F(dialog_tree, FirstOpeningShowsTheWorkingDirectoryAsTokens)
    {
        // A relative path has to come back absolute and with a trailing slash, since the tokens
        // are built from the whole path.
        dialog.current_path = "./";
        ASSERT_TRUE(dialog.ReadDirectory("./"));
        char cwd[PATH_MAX];
        ASSERT_NE(::getcwd(cwd, sizeof cwd), nullptr);
        EXPECT_EQ(dialog.current_path, std::string(cwd) + "/");
        ASSERT_GE(dialog.path_tokens.size(), 2u);
        EXPECT_EQ(dialog.path_tokens[0], "Computer");
        EXPECT_EQ(dialog.path_tokens[1], "/");
        EXPECT_EQ(dialog.path_tokens.back(), fs::path(cwd).filename().string());
    }

    TEST_F(dialog_tree, MissingFolderIsAnErrorExceptOnTheFirstFrame)
    {
        // Turns off the first-frame behaviour, under which a missing folder falls back to the
        // working directory instead of failing.
        dialog.appearing = false;
        EXPECT_FALSE(dialog.ReadDirectory(Root() + "gone/"));
        EXPECT_EQ(dialog.error_title, "Error!");
        EXPECT_EQ(dialog.error_message,
                  "Error opening directory! Make sure the directory exists and you have the proper rights to access the directory.");

        // Reopening where a deleted folder was starts again from the working directory.
        file_dialog reopened;
        // Tokens left from the deleted folder; this dialog keeps the default value of appearing,
        // so the read falls back and succeeds.
        reopened.path_tokens = {"Computer", "/", "gone"};
        EXPECT_TRUE(reopened.ReadDirectory(Root() + "gone/"));
        EXPECT_EQ(reopened.path_tokens[0], "Computer");
        EXPECT_NE(reopened.current_path, Root() + "gone/");
    }

    TEST_F(dialog_tree, FoldersAreEnteredAndLeftAndTokensFollow)
    {
        dialog.current_path = Root();
        dialog.ParsePathTokens(Root());
        // For a root such as /tmp/x the tokens are Computer, /, tmp and x, so depth is 4. Entering
        // Alpha makes 5 and Inner 6, ".." goes back to 5, and navigating to index 3 leaves 4
        // again.
        const std::size_t depth = dialog.path_tokens.size();
        ASSERT_TRUE(dialog.ReadDirectory(Root()));

        ASSERT_TRUE(dialog.OnDirClick(FolderIndex("Alpha")));
        EXPECT_EQ(dialog.current_path, Root() + "Alpha/");
        EXPECT_EQ(dialog.path_tokens.back(), "Alpha");
        ASSERT_TRUE(dialog.OnDirClick(FolderIndex("Inner")));
        EXPECT_EQ(NamesOf(dialog.files), Names{"deep.json"});

        ASSERT_TRUE(dialog.OnDirClick(FolderIndex("..")));
        EXPECT_EQ(dialog.current_path, Root() + "Alpha/");
        EXPECT_EQ(dialog.path_tokens.size(), depth + 1);

        // OnNavigate takes a token index; depth - 1 is the token of the root folder itself, and
        // the tokens after it are dropped.
        ASSERT_TRUE(dialog.OnNavigate(depth - 1));
        EXPECT_EQ(dialog.current_path, Root());
        EXPECT_EQ(dialog.path_tokens.size(), depth);
        EXPECT_EQ(dialog.path_tokens.back(), root.filename().string());

        ASSERT_TRUE(dialog.OnNavigate(1));
        EXPECT_EQ(dialog.current_path, "/");
        EXPECT_EQ(dialog.path_tokens, (Names{"Computer", "/"}));
        EXPECT_EQ(FolderIndex(".."), dialog.filtered_folders.size()) << "the root has no parent entry";
    }

    TEST_F(dialog_tree, ComputerListsMountPointsAndEntersThem)
    {
        const std::string mounts = (root / "mounts").string();
        // The unnamed stream is closed at the end of this statement, so the text is on disk before
        // the dialog reads it. Using an own mount table keeps the result independent of the
        // machine's mounts.
        std::ofstream(mounts) << "proc /proc proc rw 0 0\n/dev/sda1 " << root.string() << " ext4 rw 0 0\n";
        dialog.mounts_file = mounts;
        dialog.current_path = Root();
        dialog.ParsePathTokens(Root());

        ASSERT_TRUE(dialog.OnNavigate(0));
        EXPECT_EQ(dialog.current_path, "");
        EXPECT_EQ(dialog.path_tokens, Names{"Computer"});
        // "/" is listed although no line of the table mounts it, and the proc line is left out.
        EXPECT_EQ(NamesOf(dialog.folders), (Names{"/", root.string()}));

        // A mount point's entry is named by its whole path, so entering it replaces the path and
        // splits it into tokens afresh instead of adding one token.
        ASSERT_TRUE(dialog.OnDirClick(FolderIndex(root.string())));
        EXPECT_EQ(dialog.current_path, Root());
        EXPECT_EQ(dialog.path_tokens.back(), root.filename().string());
    }

    TEST_F(dialog_tree, UnreadableMountListKeepsThePreviousState)
    {
        dialog.mounts_file = (root / "no-such-file").string();
        dialog.current_path = Root();
        dialog.ParsePathTokens(Root());
        const Names tokens = dialog.path_tokens;
        // A failed step must not leave half a change: path and tokens still have to describe the
        // folder shown before.
        EXPECT_FALSE(dialog.OnNavigate(0));
        EXPECT_EQ(dialog.current_path, Root());
        EXPECT_EQ(dialog.path_tokens, tokens);
    }

    TEST(FileDialogMounts, PseudoAndSystemFileSystemsAreLeftOut)
    {
        // The mount table writes a space as the octal escape \040, which must be decoded. The type
        // alone does not decide: tmpfs is kept at /tmp but not at /run/lock, and /run/media stays
        // although it lies under /run. The expected list is sorted and holds "/" once.
        const std::string text = "proc /proc proc rw 0 0\n"
                                 "sysfs /sys sysfs rw 0 0\n"
                                 "overlay / overlay rw 0 0\n"
                                 "/dev/sdb1 /media/usb\\040stick vfat rw 0 0\n"
                                 "tmpfs /tmp tmpfs rw 0 0\n"
                                 "tmpfs /run/lock tmpfs rw 0 0\n"
                                 "/dev/sdc1 /run/media/me/CARD vfat rw 0 0\n"
                                 "/dev/sda2 /work ext4 rw 0 0\n"
                                 "broken line\n";
        EXPECT_EQ(corvane::editor::ParseMountPoints(text), (Names{"/", "/media/usb stick", "/run/media/me/CARD", "/tmp", "/work"}));
    }

    struct filter_case
    {
        const char* extension;
        // Accepts a file of any type given to ParseValidTypes, whatever the current extension;
        // all_files accepts files without regard to type.
        bool all_valid;
        bool all_files;
        const char* text_filter;
        Names files;
    };

    TEST_F(dialog_tree, FilesAreFilteredByTypeAndText)
    {
        // The ".JSON" row shows that extensions match without case, and "b" finding "B.prefab"
        // shows the same for the text. A leading minus excludes the names that contain the word.
        const filter_case cases[] = {
            {".json", false, false, "", {".hidden.json", "a.json"}},
            {".JSON", false, false, "", {".hidden.json", "a.json"}},
            {".json", true, false, "", {".hidden.json", "a.json", "B.prefab"}},
            {".json", false, true, "", {".hidden.json", "a.json", "B.prefab"}},
            {"*.*", false, false, "", {".hidden.json", "a.json", "B.prefab"}},
            {"*.*", false, false, "b", {"B.prefab"}},
            {"*.*", false, false, "-hidden", {"a.json", "B.prefab"}},
        };
        dialog.ParseValidTypes(".json,.prefab");
        for (const auto& c : cases)
        {
            dialog.current_extension = c.extension;
            dialog.all_valid_files = c.all_valid;
            dialog.all_files = c.all_files;
            std::snprintf(dialog.filter.InputBuf, sizeof dialog.filter.InputBuf, "%s", c.text_filter);
            // Build splits the text in InputBuf into the terms that are matched; without it a row
            // would be filtered by the terms of the row before.
            dialog.filter.Build();
            ASSERT_TRUE(dialog.ReadDirectory(Root()));
            EXPECT_EQ(NamesOf(dialog.filtered_files), c.files) << c.extension << " " << c.text_filter;
        }
    }

    struct validate_case
    {
        i32 mode;
        const char* types;
        const char* name;
        bool valid;
    };

    TEST_F(dialog_tree, ChoicesAreValidatedByMode)
    {
        // Opening needs an existing file of a valid type, saving refuses a name already in use,
        // and selecting needs an existing folder. Hence "missing.json" fails in open mode but
        // passes in save mode.
        const validate_case cases[] = {
            {file_dialog::open_mode, "*.*", "B.prefab", true},
            {file_dialog::open_mode, ".json", "a.json", true},
            {file_dialog::open_mode, ".json", "B.prefab", false},
            {file_dialog::open_mode, "*.*", "missing.json", false},
            {file_dialog::save_mode, "*.*", "missing.json", true},
            {file_dialog::save_mode, "*.*", "a.json", false},
            {file_dialog::select_mode, "*.*", "Alpha", true},
            {file_dialog::select_mode, "*.*", "nothing", false},
        };
        for (const auto& c : cases)
        {
            dialog.mode = c.mode;
            // The extension lets every file through in all rows, so the refusal of "B.prefab" for
            // ".json" comes from the valid types.
            dialog.current_extension = "*.*";
            dialog.ParseValidTypes(c.types);
            ASSERT_TRUE(dialog.ReadDirectory(Root()));
            dialog.selected_file_name = c.name;
            EXPECT_EQ(dialog.ValidateFile(), c.valid) << c.mode << " " << c.name;
        }
    }

    TEST(FileDialogText, NamesSortWithoutCase)
    {
        // "a" and "A" give false both ways round: names that differ only in case are equal, as a
        // sort's strict ordering requires. Digits compare as characters, so "level10" comes before
        // "Level2" because '1' is below '2'.
        const std::tuple<const char*, const char*, bool> cases[] = {
            {"b", "C", true}, {"C", "b", false}, {"ab", "abc", true}, {"abc", "ab", false}, {"a", "A", false}, {"A", "a", false},
            {"Level2", "level10", false},
        };
        for (const auto& [a, b, before] : cases) EXPECT_EQ(file_dialog::CompareNoCase(a, b), before) << a << " " << b;
    }

    TEST(FileDialogText, ValidTypesAreLoweredAndSplit)
    {
        file_dialog dialog;
        // Empty items between commas are dropped, but spaces are not trimmed, so " x" keeps its
        // blank.
        dialog.ParseValidTypes("*.JSON,,.Prefab, x");
        EXPECT_EQ(dialog.valid_extensions, (Names{"*.json", ".prefab", " x"}));
    }

    TEST(FileDialogText, PathTokensStartAtComputerAndTheRoot)
    {
        // A leading slash becomes a token of its own, while trailing and doubled slashes add none.
        // An empty path leaves just "Computer", the state in which mount points are listed.
        const std::pair<const char*, Names> cases[] = {
            {"/home/user/", {"Computer", "/", "home", "user"}},
            {"/", {"Computer", "/"}},
            {"", {"Computer"}},
            {"relative//path", {"Computer", "relative", "path"}},
        };
        for (const auto& [path, tokens] : cases)
        {
            file_dialog dialog;
            dialog.ParsePathTokens(path);
            EXPECT_EQ(dialog.path_tokens, tokens) << path;
        }
    }
}
