/*
 * Covers the text side of texture handling without a GL context: reading and writing a list,
 * deriving a texture's key from its name, and finding texture files in a folder. List tests pass
 * text straight to the parser and look at the entries and at the log, because unusable input is
 * reported there and not thrown. The folder tests build small trees in a temporary folder and
 * compare names, paths and order.
 */
#include "assets/texture_list.h"
#include "assets/texture_manager.h"

#include "serialization/log_capture.h"
#include "serialization/temp_folder.h"

#include <gtest/gtest.h>

#include <climits>
#include <filesystem>

#include <unistd.h>

namespace
{
    using namespace corvane;
    using assets::texture_entry;
    namespace fs = std::filesystem;

    // The second argument is the name under which messages speak of the list, which the log checks
    // below look for.
    std::vector<texture_entry> Parse(std::string_view text) { return assets::ParseTextureList(text, "scenes/LevelOne.texture"); }

    TEST(TextureList, ReadsNamesPathsAndFlagsInOrder)
    {
        const auto entries = Parse(R"({
            "Wall": "../../resources/textures/Walls/brick.dds 1",
            "Ground": "../../resources/textures/ground.dds 0",
            "Wall": "../../resources/textures/Walls/other.dds 1"
        })");
        // The parser keeps both entries called "Wall", in the order of the text. It is left to the
        // caller to decide what a repeated name means.
        ASSERT_EQ(entries.size(), 3u) << "a repeated name is read twice";
        EXPECT_EQ(entries[0].name, "Wall");
        EXPECT_EQ(entries[0].path, "../../resources/textures/Walls/brick.dds");
        EXPECT_EQ(entries[0].srgb, 1);
        EXPECT_EQ(entries[1].name, "Ground");
        EXPECT_EQ(entries[1].srgb, 0);
        EXPECT_EQ(entries[2].path, "../../resources/textures/Walls/other.dds");
        EXPECT_EQ(entries[0].written, 0);
    }

    TEST(TextureList, ValueForms)
    {
        struct value_case
        {
            const char* value;
            const char* path;
            std::uint8_t srgb;
        };
        // The last word is the flag only if it is a number. "a.dds 7" gives the path "a.dds" and
        // the flag 1, as anything but 0 counts as 1, while in "a b.dds" and "a.dds x1" the last
        // word stays in the path and the flag is 0. Blanks at either end and before the flag are
        // dropped.
        const value_case cases[] = {
            {"textures/My Walls/old brick.dds 1", "textures/My Walls/old brick.dds", 1},
            {"textures/a.dds   0", "textures/a.dds", 0},
            {"  textures/a.dds 1  ", "textures/a.dds", 1},
            {"textures/a.dds 7", "textures/a.dds", 1},
            {"textures/a.dds", "textures/a.dds", 0},
            {"textures/a b.dds", "textures/a b.dds", 0},
            {"textures/a.dds x1", "textures/a.dds x1", 0},
            {"", "", 0},
        };
        for (const value_case& c : cases)
        {
            // The value goes into the JSON as it is, so a case may hold no quote or backslash.
            const auto entries = Parse(std::string(R"({"T": ")") + c.value + "\"}");
            ASSERT_EQ(entries.size(), 1u) << c.value;
            EXPECT_EQ(entries[0].path, c.path) << c.value;
            EXPECT_EQ(entries[0].srgb, c.srgb) << c.value;
        }
    }

    TEST(TextureList, UnusableTextListsNothing)
    {
        // Well formed, but 201 levels deep with the outer object.
        const std::string nested = "{\"A\": " + std::string(200, '[') + std::string(200, ']') + "}";
        for (const std::string& text : {std::string(), std::string("{\"A\": \"a.dds 1\","), std::string("[\"a.dds 1\"]"),
                                        std::string("\"a.dds 1\""), std::string("{} {}"), std::string("// list\n{}"), nested,
                                        std::string(R"({"A": {"B": {"C": "c.dds 1"}}})")})
        {
            // A new capture for each text, so that a message about an earlier one cannot satisfy
            // the check.
            serial_test::log_capture log;
            EXPECT_TRUE(Parse(text).empty()) << text;
            EXPECT_NE(log.Text().find("scenes/LevelOne.texture"), std::string::npos) << text;
        }
    }

    TEST(TextureList, ValuesThatAreNoTextAreSkipped)
    {
        // Only "B" has text as its value. The text inside the array of "C" is not picked up
        // either.
        const auto entries = Parse(R"({"A": 1, "B": "b.dds 1", "C": ["c.dds 1"], "D": null})");
        ASSERT_EQ(entries.size(), 1u);
        EXPECT_EQ(entries[0].name, "B");
    }

    // A name or path longer than the system takes names nothing: its entry is left out by name
    // rather than kept (and quoted) whole.
    TEST(TextureList, NamesAndPathsLongerThanAPathAreLeftOut)
    {
        // PATH_MAX counts the closing zero byte, so the longest usable path is one character
        // shorter.
        const std::string longest(PATH_MAX - 1, 'n');
        const std::string longer(PATH_MAX, 'n');
        serial_test::log_capture log;
        // "C" is kept although its whole value is 4095 + 2 = 4097 characters long: the limit
        // applies to the path without its flag. "D" and "E" are one character too long, with a
        // flag and without one.
        const auto entries = Parse(R"({")" + longest + R"(": "a.dds 1", ")" + longer + R"(": "b.dds 1", "C": ")" + longest + R"( 1", "D": ")" + longer +
                                   R"( 1", "E": ")" + longer + R"("})");
        ASSERT_EQ(entries.size(), 2u);
        EXPECT_EQ(entries[0].name, longest);
        EXPECT_EQ(entries[1].name, "C");
        EXPECT_EQ(entries[1].path, longest);
        for (const char* refused : {"is refused: its name is 4096 bytes long", "\"D\" is refused: its path", "\"E\" is refused: its path"})
            EXPECT_NE(log.Text().find(refused), std::string::npos) << refused;
        // Each refused text is 4096 bytes long, so a log shorter than that quotes none of them
        // whole.
        EXPECT_LT(log.Text().size(), 4096u);
    }

    TEST(TextureList, WritesFourBlankIndentsAndReadsBack)
    {
        // The last field differs between the two entries, yet both appear in the text: it neither
        // holds an entry back nor gets written out.
        const std::vector<texture_entry> entries = {{"Wall", "../../resources/textures/Walls/brick.dds", 1, 0},
                                                    {"Sky \"Blue\"", "../../resources/textures/My Sky/blue.dds", 0, 1}};
        const std::string text = assets::WriteTextureList(entries);
        EXPECT_EQ(text, "{\n"
                        "    \"Wall\": \"../../resources/textures/Walls/brick.dds 1\",\n"
                        "    \"Sky \\\"Blue\\\"\": \"../../resources/textures/My Sky/blue.dds 0\"\n"
                        "}");
        const auto back = Parse(text);
        ASSERT_EQ(back.size(), 2u);
        for (std::size_t i = 0; i < 2; ++i)
        {
            EXPECT_EQ(back[i].name, entries[i].name);
            EXPECT_EQ(back[i].path, entries[i].path);
            EXPECT_EQ(back[i].srgb, entries[i].srgb);
        }
    }

    TEST(TextureKey, MirroredNamesKeyByTheTextBeforeTheirLastUnderscore)
    {
        // The name is cut at its last underscore, and only if it contains "_Mirrored" in that
        // spelling. "Rock_Mirrored_02" therefore loses just "_02", and "_Mirrored" alone leaves an
        // empty key.
        const std::pair<const char*, const char*> cases[] = {
            {"Rock", "Rock"},
            {"Rock_Mirrored", "Rock"},
            {"Rock_Mirrored_02", "Rock_Mirrored"},
            {"Big_Rock_Mirrored", "Big_Rock"},
            {"Rock_mirrored", "Rock_mirrored"},
            {"_Mirrored", ""},
            {"Rock_02", "Rock_02"},
        };
        for (const auto& [name, key] : cases) EXPECT_EQ(TextureKey(name), key) << name;
    }

    TEST(TextureFolderScan, FindsDdsFilesInSubFoldersButNotTheTopOrTheSkyBox)
    {
        serial_test::temp_folder resources;
        const fs::path textures = resources.path / "textures";
        for (const char* file : {"Walls/brick.dds", "Walls/brick.DDS", "Walls/notes.txt", "Skybox/Night/top.dds", "Skybox/top.dds",
                                 "logo.dds", "Floors/Deep/stone.dds", "Floors/Stone_Mirrored.dds", "Walls/brick.dds.bak"})
        {
            fs::create_directories((textures / file).parent_path());
            serial_test::WriteText((textures / file).string(), "x");
        }
        // A folder whose name ends like a texture file must not be listed as one.
        fs::create_directories(textures / "Empty.dds");

        const auto found = FindTextureFiles(textures.string() + "/");
        // Expected in the order of their paths. Left out are files directly in the top folder or
        // in "Skybox", and endings other than a lower-case ".dds"; a folder below "Skybox" counts
        // like any other.
        std::vector<std::pair<std::string, std::string>> expected = {
            {"stone", (textures / "Floors/Deep/stone.dds").string()},
            {"Stone_Mirrored", (textures / "Floors/Stone_Mirrored.dds").string()},
            {"top", (textures / "Skybox/Night/top.dds").string()},
            {"brick", (textures / "Walls/brick.dds").string()},
        };
        ASSERT_EQ(found.size(), expected.size());
        for (std::size_t i = 0; i < expected.size(); ++i)
        {
            EXPECT_EQ(found[i].first, expected[i].first);
            // The folder was passed with a slash at its end, so the paths are normalised before
            // they are compared.
            EXPECT_EQ(fs::path(found[i].second).lexically_normal(), fs::path(expected[i].second).lexically_normal());
        }
    }

    TEST(TextureFolderScan, FolderErrorsAreLoggedNotThrown)
    {
        serial_test::temp_folder resources;
        serial_test::log_capture log;
        std::vector<std::pair<std::string, std::string>> found;
        // The folder does not exist. The scan must return an empty result and name the folder in
        // the log.
        EXPECT_NO_THROW(found = FindTextureFiles(resources.path / "no_such_folder"));
        EXPECT_TRUE(found.empty());
        EXPECT_NE(log.Text().find("no_such_folder"), std::string::npos);
    }

    TEST(TextureFolderScan, UnreadableSubFolderIsPassedOver)
    {
        // Root can read the folder whatever its permissions are, so the test would prove nothing.
        if (::geteuid() == 0) GTEST_SKIP() << "permissions do not bind root";
        serial_test::temp_folder resources;
        const fs::path textures = resources.path / "textures";
        fs::create_directories(textures / "Locked");
        fs::create_directories(textures / "Open");
        serial_test::WriteText((textures / "Locked/a.dds").string(), "x");
        serial_test::WriteText((textures / "Open/b.dds").string(), "x");
        fs::permissions(textures / "Locked", fs::perms::none);
        const auto found = FindTextureFiles(textures);
        // Restored before the first check, since a failed ASSERT leaves the test at once and the
        // files in a locked folder could not be removed.
        fs::permissions(textures / "Locked", fs::perms::owner_all);
        ASSERT_EQ(found.size(), 1u);
        EXPECT_EQ(found[0].first, "b");
    }
}
