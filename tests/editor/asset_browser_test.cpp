/*
 * Checks the Asset Browser's helpers without a window: the icon chosen for an extension, the
 * folder trail, the test for scene files, the names allowed for new folders, and the copying of
 * dropped files. The first four compare return values with tables or small folders. The copy tests
 * share a fixture with a source folder and a destination tree, call CopyDroppedFiles, then look at
 * what it returned, what is on disk and, in places, what was logged. Some tests replace global
 * hooks for file operations, logging or window closing, and must put them back before the next
 * test runs.
 */
#include "editor/asset_browser.h"

#include "assets/dds_reader.h"
#include "editor/editor_logger.h"
#include "platform/quit_request.h"
#include "serialization/file_ops.h"
#include "serialization/json_reader.h"
#include "serialization/log_capture.h"
#include "serialization/temp_folder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <iterator>

namespace
{
    namespace editor = corvane::editor;
    namespace fs = std::filesystem;
    using serial_test::ReadText;
    using serial_test::WriteText;

    TEST(AssetBrowser, IconsFollowTheExtensionExactly)
    {
        struct icon_case
        {
            const char* extension;
            const char* glyph;
        };
        // The last three rows expect one fallback glyph, U+F06A. ".PNG" is among them although
        // ".png" has an icon of its own, so the match is case sensitive; ".cs" stands for an
        // unlisted extension and "" for a file without one.
        const icon_case cases[] = {
            {".png", "\uF1C5"}, {".jpg", "\uF1C5"}, {".dds", "\uF1C5"}, {".json", "\uF1C9"}, {".texture", "\uF1C9"},
            {".mesh", "\uF1C9"}, {".nui", "\uF535"}, {".mp3", "\uF1C7"}, {".wav", "\uF1C7"}, {".txt", "\uF1C2"},
            {".ttf", "\uF031"}, {".prefab", "\uF1B3"}, {".PNG", "\uF06A"}, {".cs", "\uF06A"}, {"", "\uF06A"},
        };
        for (const icon_case& c : cases) EXPECT_STREQ(editor::FileIcon(c.extension), c.glyph) << c.extension;
    }

    TEST(AssetBrowser, TheTrailRunsFromTheRootDownToTheFolder)
    {
        struct trail_case
        {
            const char* path;
            std::vector<std::string> names;
        };
        // The trail begins at the root's own name, so the ".." parts above it never become
        // entries. The last row ends in a slash, which std::filesystem treats as an empty final
        // component; it must still give three names, not a blank fourth.
        const trail_case cases[] = {
            {"../../resources", {"resources"}},
            {"../../resources/models", {"resources", "models"}},
            {"../../resources/models/nui", {"resources", "models", "nui"}},
            {"../../resources/models/nui/", {"resources", "models", "nui"}},
        };
        for (const trail_case& c : cases)
        {
            std::deque<editor::folder_record> trail;
            editor::BuildTrail(c.path, "../../resources", trail);
            std::vector<std::string> names;
            for (const auto& entry : trail) names.push_back(entry.name);
            EXPECT_EQ(names, c.names) << c.path;
            // Stops here on an empty trail, because front() on an empty deque is undefined.
            ASSERT_FALSE(trail.empty());
            EXPECT_EQ(trail.front().path, fs::path("../../resources"));
        }
    }

    // A scene is a .json file with an entity table, found either beside it (Level_EntityInfo.json)
    // or in a folder of its name (Nested/Nested_EntityInfo.json). Dialogue.json has neither and is
    // refused, and a table is not itself a scene.
    TEST(AssetBrowser, OnlyScenesOpenAsScenes)
    {
        serial_test::temp_folder folder;
        for (const char* name : {"Level.json", "Level_EntityInfo.json", "config.json", "Dialogue.json", "Nested.json"}) WriteText(folder.File(name), "{}");
        fs::create_directory(folder.path / "Nested");
        WriteText(folder.File("Nested/Nested_EntityInfo.json"), "{}");
        // Gives config.json a table beside it, so its refusal below cannot come from a missing
        // table: the name itself is excluded.
        WriteText(folder.File("config_EntityInfo.json"), "{}");

        EXPECT_TRUE(editor::IsSceneFile(folder.path / "Level.json"));
        EXPECT_TRUE(editor::IsSceneFile(folder.path / "Nested.json")) << "a saved scene keeps its table in a folder of its name";
        EXPECT_FALSE(editor::IsSceneFile(folder.path / "Level_EntityInfo.json"));
        EXPECT_FALSE(editor::IsSceneFile(folder.path / "config.json"));
        EXPECT_FALSE(editor::IsSceneFile(folder.path / "Dialogue.json"));
        EXPECT_FALSE(editor::IsSceneFile(folder.path / "Level.texture"));
    }

    TEST(AssetBrowser, NewFolderNamesStayInsideTheCurrentFolder)
    {
        const fs::path parent = "../../resources/models";
        EXPECT_EQ(editor::NewFolderPath(parent, "Crates"), parent / "Crates");
        EXPECT_EQ(editor::NewFolderPath(parent, "New Folder 2"), parent / "New Folder 2");
        // Each of these would name something other than one new child of the parent. Joining
        // "/etc" with operator/ would discard the parent altogether, ".." would climb out of it,
        // and "a/b" would reach two levels down. "a\\b" is refused even where a backslash is an
        // ordinary character in a file name.
        for (const char* bad : {"", ".", "..", "../Escape", "a/b", "a\\b", "/etc"}) EXPECT_EQ(editor::NewFolderPath(parent, bad), std::nullopt) << bad;
    }

    // Fixture for the copy tests: desktop is where files are dropped from, resources holds the two
    // folders they may land in. SetUp makes a texture, a text file and a folder on the desktop,
    // and leaves both destinations empty.
    struct dropping : ::testing::Test
    {
        serial_test::temp_folder desktop;
        serial_test::temp_folder resources;
        // Built from resources.path, so resources has to stay declared above these two members;
        // members are initialized in order of declaration.
        fs::path textures = resources.path / "textures";
        fs::path models = resources.path / "models";

        void SetUp() override
        {
            fs::create_directories(textures);
            fs::create_directories(models);
            WriteText(desktop.File("Crate.dds"), "new crate");
            WriteText(desktop.File("notes.txt"), "notes");
            fs::create_directory(desktop.path / "a folder");
        }
    };

    TEST_F(dropping, FilesAreCopiedInAndTexturesDroppedOnTheTexturesFolderRegistered)
    {
        // The second argument is the destination and the third the folder whose textures are
        // registered. Here they are the same, so Crate.dds is both copied and returned, while
        // notes.txt is only copied.
        const auto registered = editor::CopyDroppedFiles({desktop.path / "Crate.dds", desktop.path / "notes.txt"}, textures, textures);
        EXPECT_EQ(ReadText((textures / "Crate.dds").string()), "new crate");
        EXPECT_EQ(ReadText((textures / "notes.txt").string()), "notes");
        ASSERT_EQ(registered.size(), 1u);
        EXPECT_EQ(registered[0].name, "Crate");
        // The registered path is the copy's, not the source's, and is written with forward
        // slashes.
        EXPECT_EQ(registered[0].path, (textures / "Crate.dds").generic_string());
        EXPECT_EQ(registered[0].srgb, 1);

        EXPECT_TRUE(editor::CopyDroppedFiles({desktop.path / "Crate.dds"}, models, textures).empty()) << "elsewhere a texture is only copied";
        EXPECT_TRUE(fs::exists(models / "Crate.dds"));
    }

    TEST_F(dropping, AFileOfTheSameNameIsReplacedFoldersAreSkippedAndFailuresReported)
    {
        WriteText((models / "notes.txt").string(), "old notes");
        // The desktop has no missing.dds, so this source cannot be read while a file of its name
        // already stands in the destination. That old file must survive.
        WriteText((models / "missing.dds").string(), "old texture");
        const auto registered = editor::CopyDroppedFiles(
            {desktop.path / "notes.txt", desktop.path / "a folder", desktop.path / "missing.dds", desktop.path / "Crate.dds"}, models, textures);
        EXPECT_TRUE(registered.empty());
        EXPECT_EQ(ReadText((models / "notes.txt").string()), "notes");
        EXPECT_FALSE(fs::exists(models / "a folder"));
        EXPECT_EQ(ReadText((models / "missing.dds").string()), "old texture") << "a file that cannot be read replaces nothing";
        EXPECT_TRUE(fs::exists(models / "Crate.dds")) << "a failure does not stop the files after it";
        // The three are notes.txt, missing.dds and Crate.dds; a fourth entry would be a temporary
        // file left over from a copy.
        EXPECT_EQ(std::distance(fs::directory_iterator(models), fs::directory_iterator()), 3) << "no file is left beside them";

        // Dropped onto itself: nothing to copy, and the file stays.
        EXPECT_TRUE(editor::CopyDroppedFiles({models / "notes.txt"}, models, textures).empty());
        EXPECT_EQ(ReadText((models / "notes.txt").string()), "notes");
    }

    TEST_F(dropping, ACopyThatCannotBeCompletedLeavesTheOldFile)
    {
        WriteText((textures / "Crate.dds").string(), "old crate");
        // Makes the last step of a copy fail: the new data is written, but cannot be renamed over
        // the old file. The lambda sets errno as the real call would on an I/O error.
        corvane::serial::FileOps().Rename = [](const char*, const char*) {
            errno = EIO;
            return -1;
        };
        const auto registered = editor::CopyDroppedFiles({desktop.path / "Crate.dds"}, textures, textures);
        // Restored before the checks, so that neither they nor later tests run with a rename that
        // fails.
        corvane::serial::FileOps() = corvane::serial::SystemFileOps();
        EXPECT_TRUE(registered.empty()) << "a texture that was not copied is not registered";
        EXPECT_EQ(ReadText((textures / "Crate.dds").string()), "old crate");
        EXPECT_EQ(std::distance(fs::directory_iterator(textures), fs::directory_iterator()), 1) << "no half-written copy is left";
    }

    // What the editor logs while it lives: its messages go to spdlog's default logger while no
    // editor's loggers exist, so those another test made are set aside meanwhile.
    class editor_log_capture
    {
    public:
        // m_editor has already fetched the logger by the time this body runs, so dropping the name
        // only removes it from spdlog's registry and the logger itself stays alive.
        editor_log_capture() { spdlog::drop(editor::editor_logger_name); }
        ~editor_log_capture()
        {
            // Null when no editor logger existed, and then there is nothing to put back. No other
            // logger may have taken the name meanwhile, since register_logger throws on a
            // duplicate.
            if (m_editor) spdlog::register_logger(m_editor);
        }
        std::string Text() const { return m_log.Text(); }

    private:
        std::shared_ptr<spdlog::logger> m_editor = spdlog::get(editor::editor_logger_name);
        serial_test::log_capture m_log;
    };

    // Sources no copy should take whole: sparse files past what the engine reads as their kind
    // (a 2 GiB one used to be copied in as 2 GiB of real data) and a kernel file that says it is
    // empty but reads without end (copied until the disk filled). Each is refused by name, with
    // nothing left in the folder.
    TEST_F(dropping, SourcesTooLongForTheirKindOrGivingMoreThanTheirSizeAreRefusedByNameLeavingNothing)
    {
        // Extending an empty file with resize_file gives it the wanted length without writing
        // data, so even the 2 GiB case costs almost no disk space or time.
        const auto sparse = [this](const char* name, std::uintmax_t size) {
            const fs::path path = desktop.path / name;
            WriteText(path.string(), "");
            fs::resize_file(path, size);
            return path;
        };
        // The first two sources are one byte over the limit of their kind, which pins the
        // boundary. The third is 2 << 30 = 2,147,483,648 bytes, computed as uintmax_t because it
        // does not fit a 32-bit int.
        const struct
        {
            fs::path source;
            const char* reason;
        } cases[] = {
            {sparse("Huge.dds", corvane::dds_reader::max_file_bytes + 1), "allowed for a \".dds\" file"},
            {sparse("Huge.json", corvane::serial::json_reader::max_file_size + 1), "allowed for a \".json\" file"},
            {sparse("Huge.bin", std::uintmax_t{2} << 30), "allowed for a \".bin\" file"},
            {"/proc/self/pagemap", "gives more than the 0 bytes it had when the copy began"},
        };
        for (const auto& c : cases)
        {
            // A new capture for each source, so a message about an earlier one cannot satisfy the
            // checks for this one.
            editor_log_capture log;
            EXPECT_TRUE(editor::CopyDroppedFiles({c.source}, models, textures).empty());
            EXPECT_NE(log.Text().find(c.source.string()), std::string::npos) << log.Text();
            EXPECT_NE(log.Text().find(c.reason), std::string::npos) << log.Text();
            EXPECT_TRUE(fs::is_empty(models)) << c.source;
        }
    }

    // A quit request (here the window's close button) meets the copy between chunks: it ends at
    // once, leaving the folder as it was, and the files after it are not copied.
    TEST_F(dropping, AQuitRequestEndsTheCopyBetweenChunksLeavingTheFolderAsItWas)
    {
        // Long enough that the copy is still under way at the fourth check; a file done sooner
        // would be replaced before the quit request came.
        WriteText(desktop.File("Big.dds"), std::string(std::size_t{4} << 20, 'x'));
        WriteText((textures / "Big.dds").string(), "old big");
        int checks = 0;
        // Answers no to checks 1, 2 and 3 and yes to the fourth. The count of exactly 4 below also
        // shows that nobody asks again once the answer was yes.
        corvane::platform::SetWindowCloseCheck([&checks] { return ++checks > 3; });
        editor_log_capture log;
        const auto registered = editor::CopyDroppedFiles({desktop.path / "Big.dds", desktop.path / "notes.txt"}, textures, textures);
        // The hook refers to the local variable checks, so it has to be removed before the test
        // returns.
        corvane::platform::SetWindowCloseCheck({});

        EXPECT_TRUE(registered.empty());
        EXPECT_EQ(checks, 4) << "the request is seen at the next chunk";
        // Compared inside EXPECT_TRUE so that a failure does not print megabytes of file content.
        EXPECT_TRUE(ReadText((textures / "Big.dds").string()) == "old big") << "the old file stays";
        EXPECT_FALSE(fs::exists(textures / "notes.txt")) << "nothing is copied after the request";
        EXPECT_EQ(std::distance(fs::directory_iterator(textures), fs::directory_iterator()), 1) << "no half-written copy is left";
        EXPECT_NE(log.Text().find("Big.dds was not copied to " + textures.string() + ": asked to quit"), std::string::npos) << log.Text();
    }
}
