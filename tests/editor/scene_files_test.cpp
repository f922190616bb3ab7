#include "editor_world.h"

#include "editor/file_dialog.h"
#include "editor/scene_files.h"
#include "ecs/coordinator.h"
#include "serialization/log_capture.h"
#include "serialization/scene_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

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
            fs::create_directories(w.Path("textures"));
            WriteText(w.Path("textures/Wood.dds"), "DDS ");
        }
    };

    TEST_F(save_targets, SaveAsRefusesEveryFileThatIsNotThisScenesAndChangesNothing)
    {
        // Longer than a file name may be once ".json" or the entity table's ending is added, as
        // far as the name field takes.
        const std::string too_long(255, 'x');
        const std::tuple<std::string, std::string> cases[] = {
            // name typed, what the refusal names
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
            // A folder of other files would take the new scene's table and list.
            {"textures", "textures is a folder"},
            {too_long, "too long"},
            {too_long.substr(0, 220), "too long"},
            // The table and list would land on those of another scene.
            {"Nest", "Nest/Nest.json"},
            // Named after what comes before the first ".json", a scene's table and list would be
            // another's: only a name that ends in it, and holds it nowhere else, is a scene's.
            {"Level.json.bak", "ends in .json"},
            {"Own.json.old", "ends in .json"},
            {"Level.json~", "ends in .json"},
            {"Level.json.json", "ends in .json"},
            // Another scene's own files are named as such, not taken for new scenes' names.
            {"Level.texture", "the texture list of the scene Level.json"},
            {"Own/Own.texture", "the texture list of the scene ../Own.json"},
            {"Nest/Nest_EntityInfo.json", "the entity table of the scene Nest.json"},
        };
        const auto before = Snapshot(w.folder.path);
        for (const auto& [typed, named] : cases)
        {
            const std::string name = fs::path(typed).filename().string();
            EXPECT_FALSE(ed.SaveAs(w.Path(typed), name)) << typed;
            EXPECT_TRUE(Snapshot(w.folder.path) == before) << typed << " changed the folder: nothing is made for a refused name";
            EXPECT_EQ(ed.current_scene_path, w.Path("Own.json")) << typed;

            const std::string path = (fs::path(w.Path(typed)).parent_path() / editor::SavedFileName(name, editor::scene_extension)).string();
            const std::string refusal = editor::SceneSaveRefusal(path);
            EXPECT_NE(refusal.find(named), std::string::npos) << typed << ": " << refusal;
        }
    }

    // Over an existing scene the save replaces that scene's own table and list, wherever they
    // are, and the next plain Save writes them again; a new name gets a folder of its own.
    TEST_F(save_targets, SaveAsWritesOverAScenesOwnFilesAndNewNames)
    {
        for (const char* path : {"Level.json", "Own.json", "Fresh.json", "Nest/Other.json", "Nest/Nest.json"})
            EXPECT_EQ(editor::SceneSaveRefusal(w.Path(path)), "") << path;
        ed.own_textures = {{"Wood", "../../resources/textures/Wood.dds", 1, 0}};
        const std::tuple<const char*, const char*, const char*> cases[] = {
            // path typed, entity table, texture list
            {"Level", "Level_EntityInfo.json", "Level.texture"},
            {"Own.json", "Own/Own_EntityInfo.json", "Own/Own.texture"},
            {"Nest/Nest.json", "Nest/Nest_EntityInfo.json", "Nest/Nest.texture"},
            {"Fresh", "Fresh/Fresh_EntityInfo.json", "Fresh/Fresh.texture"},
        };
        for (const auto& [typed, table, list] : cases)
        {
            w.Named(typed, "Wood");
            const std::string scene = w.Path(typed) + (std::string(typed).ends_with(".json") ? "" : ".json");
            ASSERT_TRUE(ed.SaveAs(w.Path(typed), fs::path(typed).filename().string())) << typed;
            EXPECT_EQ(ed.current_scene_path, scene) << typed;
            EXPECT_EQ(ed.current_entity_info_path, w.Path(table)) << typed;
            EXPECT_EQ(ed.current_texture_list_path, w.Path(list)) << typed;
            EXPECT_EQ(serial_test::ReadText(w.Path(list)), ed.SceneTextureListText()) << typed;
            serial_test::scene_world loaded;
            ASSERT_TRUE(corvane::serial::LoadScene(loaded.world, scene, w.Path(table))) << typed;
            EXPECT_EQ(serial_test::WorldDifference(w.world, loaded.world), "") << typed;

            w.Named(std::string(typed) + " again");
            ASSERT_TRUE(ed.SaveCurrentScene()) << typed;
            serial_test::scene_world again;
            ASSERT_TRUE(corvane::serial::LoadScene(again.world, scene, w.Path(table))) << typed;
            EXPECT_EQ(serial_test::WorldDifference(w.world, again.world), "") << typed;
        }
        EXPECT_FALSE(w.Exists("Level")) << "the flat scene got no folder";
        EXPECT_FALSE(w.Exists("Nest/Nest"));
    }

    // Copies a designer keeps beside a scene are loaded by neither the game nor the editor, so
    // they read no scene's table or list; a scene already reading its own is saved over
    // whoever else reads them. A new name whose files a real scene reads is still refused.
    struct scene_copy_case
    {
        const char* what;
        void (*plant)(save_targets&);
        const char* opened; // the scene open when the save is made; none keeps the fixture's Own
        const char* typed;
        const char* refusal; // what the refusal names; none when the save goes ahead
    };

    void PrintTo(const scene_copy_case& c, std::ostream* out) { *out << c.what; }

    struct scene_copies : save_targets, ::testing::WithParamInterface<scene_copy_case>
    {
    };

    TEST_P(scene_copies, StopNoSaveButTheScenesOwn)
    {
        const scene_copy_case& c = GetParam();
        c.plant(*this);
        if (c.opened) ASSERT_TRUE(ed.LoadFile(w.Path(c.opened), c.opened));
        const std::string scene = w.Path(std::string(c.typed) + ".json");
        const auto before = Snapshot(w.folder.path);
        serial_test::log_capture log;
        const bool saved = ed.SaveAs(w.Path(c.typed), c.typed);
        const std::string refusal = editor::SceneSaveRefusal(scene);
        if (c.refusal)
        {
            EXPECT_FALSE(saved);
            EXPECT_NE(refusal.find(c.refusal), std::string::npos) << refusal;
            EXPECT_TRUE(Snapshot(w.folder.path) == before);
            return;
        }
        EXPECT_TRUE(saved);
        EXPECT_EQ(refusal, "");
        EXPECT_EQ(ed.current_scene_path, scene);
        const auto after = Snapshot(w.folder.path);
        for (const auto& [file, bytes] : before)
        {
            const std::string path = w.Path(file);
            if (path == scene || path == ed.current_entity_info_path || path == ed.current_texture_list_path) continue;
            EXPECT_EQ(after.at(file), bytes) << file << " is no file of the scene saved";
        }
        EXPECT_EQ(log.Text().find("Cannot read"), std::string::npos) << "files that share the scene's name are judged silently:\n" << log.Text();
    }

    const scene_copy_case scene_copy_cases[] = {
        {"ABackupOfALevelSavedOverFromAnotherScene", [](save_targets& t) { fs::copy_file(t.w.Path("Level.json"), t.w.Path("Level.json.bak")); },
         nullptr, "Level", nullptr},
        {"ABackupOfALevelSavedOverItself", [](save_targets& t) { fs::copy_file(t.w.Path("Level.json"), t.w.Path("Level.json.bak")); },
         "Level.json", "Level", nullptr},
        {"BackupsOfASavedSceneSavedOverItself",
         [](save_targets& t) {
             fs::copy_file(t.w.Path("Own.json"), t.w.Path("Own.json.bak"));
             fs::copy_file(t.w.Path("Own.json"), t.w.Path("Own.json.old"));
         },
         "Own.json", "Own", nullptr},
        {"TheBackupOfASceneSinceRemoved", [](save_targets& t) { fs::copy_file(t.w.Path("Level.json"), t.w.Path("Gone.json.bak")); }, nullptr,
         "Gone", nullptr},
        // A file at a scene's name beside the table that does not parse is no scene either.
        {"AFileAtASceneNameThatDoesNotParse",
         [](save_targets& t) {
             fs::create_directories(t.w.Path("Fresh"));
             fs::copy_file(t.w.Path("Level_EntityInfo.json"), t.w.Path("Fresh/Fresh_EntityInfo.json"));
             WriteText(t.w.Path("Fresh/Fresh.json"), "{\"Entities\": [");
         },
         nullptr, "Fresh", nullptr},
        // Twin.json and Twin/Twin.json both read Twin/Twin_EntityInfo.json already.
        {"ASceneWhoseTableAnotherSceneReadsToo",
         [](save_targets& t) {
             ASSERT_TRUE(t.ed.SaveAs(t.w.Path("Twin"), "Twin"));
             fs::copy_file(t.w.Path("Twin.json"), t.w.Path("Twin/Twin.json"));
         },
         nullptr, "Twin", nullptr},
        {"ANewNameWhoseTableAnotherSceneReads",
         [](save_targets& t) {
             fs::create_directories(t.w.Path("Twin"));
             ASSERT_TRUE(t.w.world.SaveScene(t.w.Path("Twin/Twin.json"), t.w.Path("Twin/Twin_EntityInfo.json")));
         },
         nullptr, "Twin", "Twin/Twin.json"},
    };
    INSTANTIATE_TEST_SUITE_P(Cases, scene_copies, ::testing::ValuesIn(scene_copy_cases),
                             [](const ::testing::TestParamInfo<scene_copy_case>& info) { return std::string(info.param.what); });

    // A folder made for a save that then fails goes again: nothing of the scene is left.
    TEST_F(save_targets, AFailedSaveLeavesNoFolderBehind)
    {
        w.world.scene_manager.lost_on_load = {w.Path("Fresh.json"), 2};
        const auto before = Snapshot(w.folder.path);
        EXPECT_FALSE(ed.SaveAs(w.Path("Fresh"), "Fresh"));
        EXPECT_TRUE(Snapshot(w.folder.path) == before);
    }

    // Where a scene keeps its table and list, for loads and saves alike.
    TEST(SceneCompanions, AreWhereTheSceneListOrTheScenesOwnFilesPutThem)
    {
        enum class list_entry { none, level, editor };
        struct companion_case
        {
            const char* name;
            std::vector<const char*> files;
            list_entry listed;
            const char* table;
            const char* texture_list;
            std::vector<const char*> unread;
        };
        const std::vector<const char*> both = {"S.json", "S_EntityInfo.json", "S.texture", "S/S_EntityInfo.json", "S/S.texture"};
        const companion_case cases[] = {
            {"beside the scene", {"S.json", "S_EntityInfo.json", "S.texture"}, list_entry::none, "S_EntityInfo.json", "S.texture", {}},
            {"in its own folder", {"S.json", "S/S_EntityInfo.json", "S/S.texture"}, list_entry::none, "S/S_EntityInfo.json", "S/S.texture", {}},
            {"a new scene", {}, list_entry::none, "S/S_EntityInfo.json", "S/S.texture", {}},
            {"a scene without either", {"S.json"}, list_entry::none, "S/S_EntityInfo.json", "S/S.texture", {}},
            {"each where it is", {"S.json", "S/S_EntityInfo.json", "S.texture"}, list_entry::none, "S/S_EntityInfo.json", "S.texture", {}},
            {"the list beside the table", {"S.json", "S_EntityInfo.json"}, list_entry::none, "S_EntityInfo.json", "S.texture", {}},
            {"both layouts: the own folder is read first", both, list_entry::none, "S/S_EntityInfo.json", "S/S.texture",
             {"S_EntityInfo.json", "S.texture"}},
            {"the editor's own entry does not count", both, list_entry::editor, "S/S_EntityInfo.json", "S/S.texture",
             {"S_EntityInfo.json", "S.texture"}},
            {"both layouts: the scene list wins", both, list_entry::level, "S_EntityInfo.json", "S.texture", {"S/S_EntityInfo.json", "S/S.texture"}},
            {"listed, not saved yet", {}, list_entry::level, "S_EntityInfo.json", "S.texture", {}},
        };
        for (const companion_case& c : cases)
        {
            serial_test::temp_folder folder;
            fs::create_directories(folder.path / "S");
            for (const char* file : c.files) WriteText(folder.File(file), file == std::string("S.json") ? R"({"Entities": []})" : "{}");
            // The scene list names files from the game's working folder, spelled unlike the editor's paths.
            const fs::path spelled = fs::relative(folder.path, fs::current_path()) / "S" / "..";
            std::vector<corvane::scene::instance> listed;
            if (c.listed != list_entry::none)
                listed.push_back({c.listed == list_entry::editor ? "Editor" : "S", (spelled / "S.json").string(),
                                  (spelled / "S_EntityInfo.json").string(), (spelled / "S.texture").string()});

            const editor::scene_companions found = editor::SceneCompanions(folder.File("S.json"), listed);
            auto same = [](const std::string& a, const std::string& b) { return fs::weakly_canonical(a) == fs::weakly_canonical(b); };
            EXPECT_TRUE(same(found.entity_info, folder.File(c.table))) << c.name << ": " << found.entity_info;
            EXPECT_TRUE(same(found.texture_list, folder.File(c.texture_list))) << c.name << ": " << found.texture_list;
            std::vector<std::string> unread, expected;
            for (const std::string& file : found.unread) unread.push_back(fs::relative(file, folder.path).string());
            for (const char* file : c.unread) expected.push_back(file);
            EXPECT_EQ(unread, expected) << c.name;
        }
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

        const std::string too_long(250, 'p');
        ed.prefab_save = true;
        EXPECT_FALSE(ed.SaveAs(w.Path(too_long), too_long));
        EXPECT_NE(editor::PrefabSaveRefusal(w.Path(too_long + ".prefab")).find("too long"), std::string::npos);
        EXPECT_TRUE(Snapshot(w.folder.path) == before);

        ed.prefab_save = true;
        EXPECT_TRUE(ed.SaveAs(w.Path("Kit.json"), "Kit.json")) << "Kit.json.prefab holds prefabs";
        ed.prefab_save = true;
        EXPECT_TRUE(ed.SaveAs(w.Path("New"), "New"));
    }
}
