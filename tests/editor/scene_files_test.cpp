#include "editor_world.h"

#include "editor/scene_files.h"
#include "ecs/coordinator.h"
#include "serialization/scene_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

namespace
{
    namespace editor = corvane::editor;
    namespace fs = std::filesystem;
    using editor_test::editor_world;
    using serial_test::WriteText;

    // Every file and folder below `root`, with the bytes of each file.
    std::map<std::string, std::string> Snapshot(const fs::path& root)
    {
        std::map<std::string, std::string> files;
        for (const auto& entry : fs::recursive_directory_iterator(root))
        {
            std::string& bytes = files[fs::relative(entry.path(), root).string()];
            if (!entry.is_regular_file()) continue;
            std::ifstream in(entry.path(), std::ios::binary);
            std::ostringstream text;
            text << in.rdbuf();
            bytes = text.str();
        }
        return files;
    }

    // A folder of scenes in both layouts beside files of other kinds that a careless name
    // would reach.
    struct save_targets : ::testing::Test
    {
        editor_world w;
        imgui_system& ed = *w.editor;

        save_targets()
        {
            w.Named("crate", "Wood");
            // Scenes the game ships keep their table and list beside the scene file.
            EXPECT_TRUE(w.world.SaveScene(w.Path("Level.json"), w.Path("Level_EntityInfo.json")));
            WriteText(w.Path("Level.texture"), "{\n    \"Wood\": \"../../resources/textures/Wood.dds 1\"\n}");
            fs::create_directories(w.Path("Nest"));
            EXPECT_TRUE(w.world.SaveScene(w.Path("Nest/Nest.json"), w.Path("Nest/Nest_EntityInfo.json")));
            // The editor's own layout.
            EXPECT_TRUE(ed.SaveAs(w.Path("Own"), "Own"));
            EXPECT_TRUE(w.world.SavePrefabs(w.Path("Kit.json.prefab")));
            WriteText(w.Path("Odd.json.texture"), "{\n    \"Wood\": \"../../resources/textures/Wood.dds 1\"\n}");
            WriteText(w.Path("config.json"), R"({"Window": "Corvane", "Width": 1920, "Height": 1080})");
            WriteText(w.Path("notes.json"), "{}");
            WriteText(w.Path("listed.json"), R"({"Entities": {"not": "a list"}})");
            WriteText(w.Path("broken.json"), "Width: 3");
            WriteText(w.Path("Base"), "a file where a scene folder would go");
            fs::create_directories(w.Path("Sub.json"));
        }
    };

    TEST_F(save_targets, SaveAsRefusesEveryFileThatIsNotThisScenesAndChangesNothing)
    {
        const std::tuple<const char*, const char*> cases[] = {
            // name typed, file the refusal names
            {"Level_EntityInfo.json", "Level_EntityInfo.json"},
            {"Level_EntityInfo", "Level_EntityInfo.json"},
            {"Own/Own_EntityInfo.json", "Own_EntityInfo.json"},
            {"Kit.json.prefab", "Kit.json.prefab"},
            {"Odd.json.texture", "Odd.json.texture"},
            {"config.json", "config.json"},
            {"config", "config.json"},
            {"notes.json", "notes.json"},
            {"listed.json", "listed.json"},
            {"broken.json", "broken.json"},
            {"Sub.json", "Sub.json"},
            {"Sub", "Sub.json"},
            {"Base", "Base"},
            // The table and list would land on those of another scene.
            {"Nest", "Nest/Nest.json"},
            {"Level.json.bak", "Level.json"},
            {"Own.json.old", "Own.json"},
        };
        const auto before = Snapshot(w.folder.path);
        for (const auto& [typed, named] : cases)
        {
            const std::string name = fs::path(typed).filename().string();
            EXPECT_FALSE(ed.SaveAs(w.Path(typed), name)) << typed;
            EXPECT_TRUE(Snapshot(w.folder.path) == before) << typed << " changed the folder";
            EXPECT_EQ(ed.current_scene_path, w.Path("Own.json")) << typed;

            const std::string path = w.Path(typed) + (name.find(".json") == std::string::npos ? ".json" : "");
            const std::string refusal = editor::SceneSaveRefusal(path);
            EXPECT_NE(refusal.find(named), std::string::npos) << typed << ": " << refusal;
        }
    }

    TEST_F(save_targets, SaveAsWritesOverAScenesOwnFilesAndNewNames)
    {
        for (const char* path : {"Level.json", "Own.json", "Fresh.json", "Nest/Other.json"})
            EXPECT_EQ(editor::SceneSaveRefusal(w.Path(path)), "") << path;
        for (const char* name : {"Level", "Own.json", "Fresh"}) EXPECT_TRUE(ed.SaveAs(w.Path(name), name)) << name;
        EXPECT_TRUE(w.Exists("Level/Level_EntityInfo.json"));
        EXPECT_TRUE(w.Exists("Fresh/Fresh.texture"));
    }

    TEST_F(save_targets, PrefabsAreSavedOnlyOverPrefabFiles)
    {
        WriteText(w.Path("notes.prefab"), "{}");
        const auto before = Snapshot(w.folder.path);
        for (const char* name : {"notes.prefab", "Sub.prefab"})
        {
            if (std::string(name) == "Sub.prefab") fs::create_directories(w.Path(name));
            ed.prefab_save = true;
            EXPECT_FALSE(ed.SaveAs(w.Path(name), name)) << name;
            EXPECT_FALSE(ed.prefab_save) << name;
            EXPECT_NE(editor::PrefabSaveRefusal(w.Path(name)).find(name), std::string::npos) << name;
        }
        fs::remove(w.Path("Sub.prefab"));
        EXPECT_TRUE(Snapshot(w.folder.path) == before);

        ed.prefab_save = true;
        EXPECT_TRUE(ed.SaveAs(w.Path("Kit.json"), "Kit.json")) << "Kit.json.prefab holds prefabs";
        ed.prefab_save = true;
        EXPECT_TRUE(ed.SaveAs(w.Path("New"), "New"));
    }
}
