#include "console_said.h"
#include "editor_window.h"

#include "assets/asset_manager.h"
#include "assets/dds_builder.h"
#include "assets/texture_list.h"
#include "assets/texture_manager.h"
#include "editor/panels.h"
#include "serialization/file_ops.h"
#include "serialization/log_capture.h"
#include "serialization/temp_folder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include <sys/stat.h>

namespace
{
    using namespace editor_test;
    namespace fs = std::filesystem;
    using serial_test::ReadText;
    using serial_test::WriteText;
    using catalogue_entry = corvane::texture_manager::texture_entry;

    // The editor's catalogue in a resources folder of the test's own: the program's texture
    // manager pointed there for the test, and left as it found it.
    struct texture_catalogue_window : editor_window
    {
        corvane::texture_manager* manager = nullptr;
        fs::path resources, catalogue, textures, kept_resources, kept_catalogue, kept_textures;

        void SetUp() override
        {
            editor_window::SetUp();
            if (HasFatalFailure()) return;
            manager = &corvane::texture_manager::GetInstance();
            kept_resources = std::exchange(manager->resources_folder, w->folder.path);
            kept_catalogue = std::exchange(manager->catalogue_path, w->folder.path / corvane::texture_manager::catalogue_file);
            kept_textures = std::exchange(manager->textures_folder, w->folder.path / "textures");
            resources = manager->resources_folder;
            catalogue = manager->catalogue_path;
            textures = manager->textures_folder;
            manager->editor_list.clear();
            manager->refused_catalogue.clear();
            manager->catalogue_state = {};
        }

        void TearDown() override
        {
            if (manager)
            {
                for (const catalogue_entry& listed : manager->editor_list) manager->asset_manager.UnloadTexture(listed.name);
                manager->editor_list.clear();
                manager->refused_catalogue.clear();
                manager->pending_list.clear();
                manager->catalogue_state = {};
                manager->resources_folder = kept_resources;
                manager->catalogue_path = kept_catalogue;
                manager->textures_folder = kept_textures;
            }
            editor_window::TearDown();
        }

        // A small BC1 texture under the textures folder; its path.
        std::string Texture(const std::string& relative) const
        {
            const fs::path path = textures / relative;
            fs::create_directories(path.parent_path());
            const auto file = assets_test::BlockFile(assets_test::block_format::bc1, 4, 4, 1);
            WriteText(path.string(), std::string(file.begin(), file.end()));
            return path.string();
        }

        std::vector<std::tuple<std::string, std::string, int>> CatalogueEntries() const
        {
            std::vector<std::tuple<std::string, std::string, int>> listed;
            for (const catalogue_entry& e : corvane::assets::ParseTextureList(ReadText(catalogue.string()), catalogue.string()))
                listed.emplace_back(e.name, e.path, e.srgb);
            return listed;
        }

        // The console's lines that speak of the catalogue.
        std::vector<std::string> CatalogueMessages() const { return ConsoleSaid(*ed, corvane::texture_manager::catalogue_file); }

        // The editor starting again on the same folder: what it held of the catalogue is gone.
        void StartAgain()
        {
            for (const catalogue_entry& listed : manager->editor_list) manager->asset_manager.UnloadTexture(listed.name);
            manager->editor_list.clear();
            manager->refused_catalogue.clear();
            manager->catalogue_state = {};
            ed->LoadTextureCatalogue();
        }

        // A texture dropped on the Asset Browser, which writes the catalogue again.
        void Drop(const std::string& name, const std::string& path)
        {
            ed->assets = &manager->asset_manager;
            manager->pending_list.push_back({name, path, 1, 0});
            ed->FindPanel<AssetBrowser>()->open = true;
            ed->current_folder = textures;
            Frames(3);
            ASSERT_TRUE(manager->pending_list.empty()) << "the dropped texture was not registered";
        }

        std::string SetAsideName(int number = 1) const
        {
            return catalogue.string() + corvane::texture_manager::set_aside_suffix + (number > 1 ? "." + std::to_string(number) : "");
        }
    };

    // Entries the editor may not open (their files lie outside the resources folder) are still
    // the user's: the catalogue it rewrites at start, and after each texture dropped on the
    // Asset Browser, keeps them as they were written, and the console names them once.
    TEST_F(texture_catalogue_window, EntriesOutsideTheResourcesAreKeptInEveryRewriteAndNamedOnce)
    {
        const std::string wood = Texture("Walls/Wood.dds");
        const std::string far = "/srv/shared/textures/Far.dds";
        const std::string up = resources.string() + "/../Up.dds";
        WriteText(catalogue.string(), "{\n    \"Far\": \"" + far + " 1\",\n    \"Wood\": \"" + wood + " 1\",\n    \"Up\": \"" + up + " 0\"\n}");

        ed->LoadTextureCatalogue();
        ASSERT_EQ(ed->textures, &manager->editor_list);
        ASSERT_EQ(manager->editor_list.size(), 1u) << "only Wood is offered";
        EXPECT_EQ(manager->editor_list[0].name, "Wood");
        const std::vector<std::tuple<std::string, std::string, int>> kept = {{"Far", far, 1}, {"Up", up, 0}};
        std::vector<std::tuple<std::string, std::string, int>> expected = {{"Wood", wood, 1}};
        expected.insert(expected.end(), kept.begin(), kept.end());
        EXPECT_EQ(CatalogueEntries(), expected);
        const std::vector<std::string> said = CatalogueMessages();
        ASSERT_EQ(said.size(), 1u);
        for (const char* part : {"2 textures whose files are not inside", "\"Far\", \"Up\"", "keeps them"})
            EXPECT_NE(said[0].find(part), std::string::npos) << said[0];

        // A texture dropped on the Asset Browser writes the catalogue again.
        const std::string stone = Texture("Walls/Stone.dds");
        Drop("Stone", stone);
        if (HasFatalFailure()) return;
        expected = {{"Wood", wood, 1}, {"Stone", stone, 1}};
        expected.insert(expected.end(), kept.begin(), kept.end());
        EXPECT_EQ(CatalogueEntries(), expected);
        EXPECT_EQ(CatalogueMessages().size(), 1u) << "the refusal is said once";
    }

    // A catalogue edited by hand that the editor cannot take whole is the user's work all the
    // same: the start sets it aside byte for byte under a name the console gives once, takes
    // what it could read, and writes a new catalogue; it never piles up copies of one text.
    TEST_F(texture_catalogue_window, AnUnreadableCatalogueIsKeptUnderTheNameTheConsoleGives)
    {
        using entries = std::vector<std::tuple<std::string, std::string, int>>;
        const std::string wood = Texture("Walls/Wood.dds");
        // Outside the textures folder, so only the catalogue names it.
        const std::string rock = (resources / "models/Rock.dds").string();
        const std::string entry = "\"Rock\": \"" + rock + " 1\"";
        std::string many = "{";
        for (std::size_t i = 0; i <= corvane::texture_manager::max_list_entries; ++i) many += (i ? ", \"T" : "\"T") + std::to_string(i) + "\": \"" + rock + " 1\"";
        std::string huge = "{" + entry + "}";
        huge.resize(corvane::texture_manager::max_list_bytes + 1, ' ');
        struct unreadable
        {
            const char* name;
            std::string text;
            const char* why;
            // What the new catalogue holds: what the editor could read of the old, then the scan's.
            entries kept;
        };
        const entries scanned = {{"Wood", wood, 1}};
        const unreadable cases[] = {
            {"a trailing comma", "{\n    " + entry + ",\n}", "it does not parse", scanned},
            {"cut short", "{\n    " + entry + ",\n    \"Sto", "it does not parse", scanned},
            {"past the size limit", huge, "it is 4194305 bytes long, more than the 4194304 a list may be", scanned},
            {"past the entry limit", many + "}", "it names 4097 textures, more than the 4096 a list may name", scanned},
            {"not an object", "[\"" + rock + " 1\"]", "it is no JSON object", scanned},
            {"a member that is no text", "{" + entry + ", \"Moss\": 1}", "1 of its members is no texture entry", {{"Rock", rock, 1}, {"Wood", wood, 1}}},
        };
        for (const unreadable& c : cases)
        {
            SCOPED_TRACE(c.name);
            fs::remove(SetAsideName());
            fs::remove(SetAsideName(2));
            ed->Console().terminal->ClearMessages();
            WriteText(catalogue.string(), c.text);

            StartAgain();
            ASSERT_TRUE(fs::exists(SetAsideName()));
            EXPECT_TRUE(ReadText(SetAsideName()) == c.text) << "kept byte for byte";
            EXPECT_EQ(CatalogueEntries(), c.kept);
            EXPECT_EQ(manager->editor_list.size(), c.kept.size()) << "what could be read is offered";
            std::vector<std::string> said = CatalogueMessages();
            ASSERT_EQ(said.size(), 1u);
            for (const std::string& part : {"\"" + catalogue.string() + "\" is kept as \"" + SetAsideName() + "\"", std::string(c.why)})
                EXPECT_NE(said[0].find(part), std::string::npos) << said[0];

            // The next start reads the catalogue it wrote, and says nothing of it.
            StartAgain();
            EXPECT_EQ(CatalogueMessages().size(), 1u);
            EXPECT_EQ(CatalogueEntries(), c.kept);
            EXPECT_FALSE(fs::exists(SetAsideName(2)));

            // The same text put back is kept once; another one under the next name, never over
            // the first.
            WriteText(catalogue.string(), c.text);
            StartAgain();
            said = CatalogueMessages();
            ASSERT_EQ(said.size(), 2u);
            EXPECT_NE(said[1].find("is kept already as \"" + SetAsideName() + "\" (the same text)"), std::string::npos) << said[1];
            EXPECT_FALSE(fs::exists(SetAsideName(2)));
            EXPECT_EQ(CatalogueEntries(), c.kept);

            WriteText(catalogue.string(), c.text + "\n");
            StartAgain();
            ASSERT_TRUE(fs::exists(SetAsideName(2)));
            EXPECT_TRUE(ReadText(SetAsideName(2)) == c.text + "\n");
            EXPECT_TRUE(ReadText(SetAsideName()) == c.text) << "never written over";
        }
    }

    TEST_F(texture_catalogue_window, AnAbsentCatalogueIsWrittenWithoutAWord)
    {
        const std::string wood = Texture("Walls/Wood.dds");
        ed->LoadTextureCatalogue();
        EXPECT_EQ(CatalogueEntries(), (std::vector<std::tuple<std::string, std::string, int>>{{"Wood", wood, 1}}));
        EXPECT_TRUE(CatalogueMessages().empty());
        EXPECT_FALSE(fs::exists(SetAsideName()));
    }

    // A JSON file holds only UTF-8, and a file name need not be. A texture whose name (or whose
    // folder's) is not is left out of the catalogue, found by the start's scan or dropped on the
    // Asset Browser: every start reads back the catalogue the one before it wrote, sets nothing
    // aside, and the log names the file once a start, escaped.
    TEST_F(texture_catalogue_window, ATextureWhosePathIsNotUtf8IsLeftOutOfTheCatalogue)
    {
        struct odd_name
        {
            const char* label;
            const char* relative;
            const char* shown; // as the log shows it
        };
        const odd_name cases[] = {
            {"its file", "Walls/Odd\xffName.dds", "Walls/Odd\\xffName.dds"},
            {"its folder", "Odd\xff/Stone.dds", "Odd\\xff/Stone.dds"},
        };
        const std::string wood = Texture("Walls/Wood.dds");
        const std::vector<std::tuple<std::string, std::string, int>> only_wood = {{"Wood", wood, 1}};
        const auto catalogue_parses = [&] {
            const corvane::assets::texture_list_text read = corvane::assets::ReadTextureListText(ReadText(catalogue.string()), catalogue.string());
            EXPECT_EQ(read.fault, "");
            EXPECT_EQ(read.left_out, 0u);
        };
        for (const odd_name& c : cases)
        {
            SCOPED_TRACE(c.label);
            fs::remove(catalogue);
            const std::string odd = Texture(c.relative);
            for (int start = 1; start <= 2; ++start)
            {
                SCOPED_TRACE(start);
                serial_test::log_capture log;
                StartAgain();
                catalogue_parses();
                EXPECT_EQ(CatalogueEntries(), only_wood);
                EXPECT_EQ(manager->editor_list.size(), 1u) << "neither loaded nor offered";
                EXPECT_FALSE(fs::exists(SetAsideName()));
                EXPECT_TRUE(CatalogueMessages().empty());
                const std::string said = log.Text();
                const std::string named = std::string(c.shown) + "\" is neither loaded nor listed: its path is not valid UTF-8";
                ASSERT_NE(said.find(named), std::string::npos) << said;
                EXPECT_EQ(said.find(named, said.find(named) + 1), std::string::npos) << "named once: " << said;
            }

            // Dropped on the Asset Browser, the file is refused the same way, and the designer
            // reads why in the console.
            ed->Console().terminal->ClearMessages();
            Drop(fs::path(odd).stem().string(), odd);
            if (HasFatalFailure()) return;
            catalogue_parses();
            EXPECT_EQ(CatalogueEntries(), only_wood);
            EXPECT_EQ(ConsoleSaid(*ed, c.shown, "is neither loaded nor listed").size(), 1u);
            StartAgain();
            EXPECT_FALSE(fs::exists(SetAsideName()));
            fs::remove(odd);
        }
    }

    // What the editor cannot open it cannot judge: a folder or a pipe in the catalogue's place,
    // or a catalogue it could not set aside, stays as it is, and neither the start nor a drop
    // writes over it; the console says so once.
    TEST_F(texture_catalogue_window, ACatalogueThatCannotBeOpenedOrSetAsideIsLeftUnwritten)
    {
        const std::string wood = Texture("Walls/Wood.dds");
        const std::string typo = "{\"Wood\": \"" + wood + " 1\",}";
        struct held
        {
            const char* name;
            std::function<void()> make;
            const char* why;
        };
        const held cases[] = {
            {"a folder", [&] { fs::create_directory(catalogue); }, "it cannot be read (it is not a regular file)"},
            {"a pipe", [&] { ASSERT_EQ(::mkfifo(catalogue.c_str(), 0644), 0); }, "it cannot be read (it is not a regular file)"},
            {"a typo that cannot be set aside",
             [&] {
                 WriteText(catalogue.string(), typo);
                 corvane::serial::FileOps().RenameNoReplace = [](const char*, const char*) {
                     errno = EPERM;
                     return -1;
                 };
             },
             "it does not parse"},
        };
        for (const held& c : cases)
        {
            SCOPED_TRACE(c.name);
            fs::remove_all(catalogue);
            ed->Console().terminal->ClearMessages();
            std::shared_ptr<void> system_file_ops(nullptr, [](void*) { corvane::serial::FileOps() = corvane::serial::SystemFileOps(); });
            c.make();
            StartAgain();
            const std::string stone = Texture("Walls/Stone.dds");
            Drop("Stone", stone);
            system_file_ops.reset();

            EXPECT_EQ(manager->editor_list.size(), 2u) << "the textures are offered all the same";
            const std::vector<std::string> said = CatalogueMessages();
            ASSERT_EQ(said.size(), 1u);
            for (const char* part : {"is left as it is, and the editor writes no catalogue until it starts again", c.why})
                EXPECT_NE(said[0].find(part), std::string::npos) << said[0];
            EXPECT_FALSE(fs::exists(SetAsideName()));
            if (fs::is_regular_file(catalogue)) EXPECT_EQ(ReadText(catalogue.string()), typo);
            fs::remove(stone);
        }
    }

    // A catalogue another writer changed while the editor ran (a hand edit, a second editor) is
    // taken before a drop writes it again: its new entries are kept, and one with a typo is set
    // aside as at the start.
    TEST_F(texture_catalogue_window, ADropKeepsWhatAnotherWriterPutInTheCatalogue)
    {
        const std::string wood = Texture("Walls/Wood.dds");
        ed->LoadTextureCatalogue();
        const std::string moss = Texture("Floors/Moss.dds");
        WriteText(catalogue.string(), "{\"Wood\": \"" + wood + " 1\", \"Moss\": \"" + moss + " 0\"}");
        const std::string stone = Texture("Walls/Stone.dds");
        Drop("Stone", stone);
        if (HasFatalFailure()) return;
        EXPECT_EQ(CatalogueEntries(), (std::vector<std::tuple<std::string, std::string, int>>{{"Wood", wood, 1}, {"Stone", stone, 1}, {"Moss", moss, 0}}));
        EXPECT_TRUE(CatalogueMessages().empty());
        EXPECT_FALSE(fs::exists(SetAsideName()));

        const std::string typo = "{\"Wood\": \"" + wood + " 1\",}";
        WriteText(catalogue.string(), typo);
        const std::string pebble = Texture("Walls/Pebble.dds");
        Drop("Pebble", pebble);
        if (HasFatalFailure()) return;
        EXPECT_EQ(ReadText(SetAsideName()), typo);
        EXPECT_EQ(CatalogueEntries(), (std::vector<std::tuple<std::string, std::string, int>>{{"Wood", wood, 1}, {"Stone", stone, 1}, {"Moss", moss, 0}, {"Pebble", pebble, 1}}));
        const std::vector<std::string> said = CatalogueMessages();
        ASSERT_EQ(said.size(), 1u);
        EXPECT_NE(said[0].find("is kept as \"" + SetAsideName() + "\""), std::string::npos) << said[0];
    }
}
