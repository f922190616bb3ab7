#include "console_said.h"
#include "editor_window.h"

#include "assets/asset_manager.h"
#include "assets/dds_builder.h"
#include "assets/texture_list.h"
#include "assets/texture_manager.h"
#include "editor/panels.h"
#include "serialization/temp_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <tuple>
#include <vector>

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
        }

        void TearDown() override
        {
            if (manager)
            {
                for (const catalogue_entry& listed : manager->editor_list) manager->asset_manager.UnloadTexture(listed.name);
                manager->editor_list.clear();
                manager->refused_catalogue.clear();
                manager->pending_list.clear();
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
        ed->assets = &manager->asset_manager;
        manager->pending_list.push_back({"Stone", stone, 1, 0});
        ed->FindPanel<AssetBrowser>()->open = true;
        ed->current_folder = textures;
        Frames(3);
        ASSERT_TRUE(manager->pending_list.empty()) << "the dropped texture was not registered";
        expected = {{"Wood", wood, 1}, {"Stone", stone, 1}};
        expected.insert(expected.end(), kept.begin(), kept.end());
        EXPECT_EQ(CatalogueEntries(), expected);
        EXPECT_EQ(CatalogueMessages().size(), 1u) << "the refusal is said once";
    }
}
