#include "console_said.h"
#include "editor_world.h"

#include "ecs/coordinator.h"
#include "editor/editor_logger.h"
#include "editor/entity_edits.h"
#include "editor/terminal/terminal.h"
#include "platform/child_process.h"
#include "platform/system_temp_folder.h"
#include "platform/quit_request.h"
#include "serialization/file_ops.h"
#include "serialization/log_capture.h"
#include "serialization/scene_file.h"

#include <gtest/gtest.h>
#include <rapidjson/document.h>
#include <spdlog/spdlog.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string_view>
#include <thread>
#include <vector>

namespace
{
    namespace editor = corvane::editor;
    namespace fs = std::filesystem;
    using editor_test::ConsoleSaid;
    using editor_test::editor_world;
    using serial_test::ReadText;
    using serial_test::WriteText;

    struct scene_commands : ::testing::Test
    {
        editor_world w;
        imgui_system& ed = *w.editor;
    };

    TEST(ScenePaths, SiblingFilesSitInTheScenesOwnFolder)
    {
        const std::tuple<const char*, const char*, i32, const char*> cases[] = {
            {"Levels/Level1", "Level1.json", editor::entity_info_kind, "Levels/Level1/Level1_EntityInfo.json"},
            {"Levels/Level1", "Level1.json", editor::texture_list_kind, "Levels/Level1/Level1.texture"},
            {"Levels/Level1", "Level1.json", editor::mesh_kind, "Levels/Level1/Level1.mesh"},
            {"f", "a.json.bak", editor::entity_info_kind, "f/a_EntityInfo.json"},
            {"f", "plain", editor::texture_list_kind, "f/plain.texture"},
            {"f", "Level1.json", 0, ""},
        };
        for (const auto& [folder, name, kind, expected] : cases)
            EXPECT_EQ(imgui_system::MakeScenePath(folder, name, kind), expected) << name << " " << kind;
    }

    // A name that holds ".json" nowhere gains it, a dot of its own notwithstanding.
    TEST_F(scene_commands, SaveAsAppendsTheExtensionAndMakesTheSceneFolder)
    {
        w.Named("Crate", "Wood");
        for (const std::string typed : {"Level2", "Level.3"})
        {
            ASSERT_TRUE(ed.SaveAs(w.Path(typed), typed)) << typed;
            EXPECT_TRUE(w.Exists(typed + ".json")) << typed;
            EXPECT_TRUE(w.Exists(typed + "/" + typed + "_EntityInfo.json")) << typed;
            EXPECT_TRUE(w.Exists(typed + "/" + typed + ".texture")) << typed;
            EXPECT_EQ(ed.current_scene_name, typed + ".json");
            EXPECT_EQ(ed.current_scene_path, w.Path(typed + ".json"));
            EXPECT_EQ(ed.current_entity_info_path, w.Path(typed + "/" + typed + "_EntityInfo.json"));
            EXPECT_EQ(ed.current_texture_list_path, w.Path(typed + "/" + typed + ".texture"));
        }
    }

    // The entity table and texture list of a scene are named after what comes before its first
    // ".json": a backup "a.json.bak" would read and write a.json's. Such a name gains nothing
    // (it holds ".json"), and is refused as it was typed.
    TEST_F(scene_commands, OnlyANameEndingInTheExtensionOpensOrIsSavedAsAScene)
    {
        w.Named("a");
        ASSERT_TRUE(ed.SaveAs(w.Path("a"), "a"));
        const std::string saved = ReadText(w.Path("a/a_EntityInfo.json"));
        w.Named("b");
        for (const std::string name : {"a.json.bak", "a.json~", "a.json.json"})
        {
            WriteText(w.Path(name), ReadText(w.Path("a.json")));
            EXPECT_FALSE(ed.LoadFile(w.Path(name), name)) << name;
            EXPECT_EQ(w.LiveCount(), 2u) << name;
            EXPECT_EQ(ed.current_scene_path, w.Path("a.json")) << name;
            const std::string refused = "Cannot save as " + name + ": a scene is saved only under a name that ends in .json";
            const std::size_t said_before = ConsoleSaid(ed, refused).size();
            EXPECT_FALSE(ed.SaveAs(w.Path(name), name)) << name;
            EXPECT_EQ(ConsoleSaid(ed, refused).size(), said_before + 1) << name;
            EXPECT_FALSE(w.Exists(name + ".json")) << name;
            EXPECT_EQ(ReadText(w.Path("a/a_EntityInfo.json")), saved) << name;
            EXPECT_EQ(ed.current_scene_path, w.Path("a.json")) << name;
        }
        ASSERT_TRUE(ed.LoadFile(w.Path("a.json"), "a.json"));
        EXPECT_EQ(w.LiveCount(), 1u);
    }

    TEST_F(scene_commands, TheSceneFolderIsBesideTheChosenFileEvenWhenItsNameRepeats)
    {
        fs::create_directories(w.folder.path / "Level" / "x");
        ASSERT_TRUE(ed.SaveAs(w.Path("Level/x/Level"), "Level"));
        EXPECT_TRUE(w.Exists("Level/x/Level.json"));
        EXPECT_TRUE(w.Exists("Level/x/Level/Level_EntityInfo.json"));
    }

    TEST_F(scene_commands, NamesWithSeparatorsAreRefused)
    {
        EXPECT_FALSE(ed.SaveAs(w.Path("sub/evil"), "sub/evil"));
        EXPECT_FALSE(w.Exists("sub"));
        ed.prefab_save = true;
        EXPECT_FALSE(ed.SaveAs(w.Path("../p"), "../p"));
        EXPECT_FALSE(ed.prefab_save);
    }

    TEST_F(scene_commands, AFolderThatCannotBeMadeStopsTheSaveBeforeAnyFile)
    {
        // A file where the scene's folder would go.
        WriteText(w.Path("Blocked"), "not a folder");
        EXPECT_FALSE(ed.SaveAs(w.Path("Blocked.json"), "Blocked.json"));
        EXPECT_FALSE(w.Exists("Blocked.json"));
        EXPECT_EQ(ReadText(w.Path("Blocked")), "not a folder");
        EXPECT_TRUE(ed.current_scene_path.empty());
    }

    TEST_F(scene_commands, PrefabsAreSavedWithTheirExtension)
    {
        ASSERT_TRUE(w.world.CreateBlankPrefab().has_value());
        ed.prefab_save = true;
        ASSERT_TRUE(ed.SaveAs(w.Path("Props"), "Props"));
        EXPECT_TRUE(w.Exists("Props.prefab"));
        EXPECT_FALSE(ed.prefab_save);

        ed.prefab_save = true;
        ASSERT_TRUE(ed.SaveAs(w.Path("x.prefab.old"), "x.prefab.old"));
        EXPECT_TRUE(w.Exists("x.prefab.old"));

        // A file of the name as typed is no reason to refuse: the name gains its ending, and
        // that file is left alone.
        WriteText(w.Path("Kit"), "a designer's notes");
        ed.prefab_save = true;
        ASSERT_TRUE(ed.SaveAs(w.Path("Kit"), "Kit"));
        EXPECT_TRUE(w.Exists("Kit.prefab"));
        EXPECT_EQ(ReadText(w.Path("Kit")), "a designer's notes");

        ed.prefab_save = ed.selected_prefab_only = true;
        EXPECT_FALSE(ed.SaveAs(w.Path("none"), "none")) << "nothing is selected";
        EXPECT_FALSE(ed.selected_prefab_only);
        EXPECT_FALSE(w.Exists("none.prefab"));
    }

    TEST_F(scene_commands, TextureListNamesEachUsedTextureOnce)
    {
        ed.own_textures = {{"Wood", "../../resources/textures/Wood.dds", 1, 0},
                           {"Stone", "../../resources/textures/Stone.dds", 0, 0},
                           {"Unused", "../../resources/textures/Unused.dds", 0, 0},
                           {"Wood", "../../resources/textures/Other/Wood.dds", 1, 0}};
        w.Named("a", "Wood");
        w.Named("b", "Wood");
        w.Named("c", "Stone");
        w.Named("d", "Missing");
        rapidjson::Document list;
        list.Parse(ed.SceneTextureListText().c_str());
        ASSERT_TRUE(list.IsObject());
        EXPECT_EQ(list.MemberCount(), 2u);
        EXPECT_STREQ(list["Wood"].GetString(), "../../resources/textures/Wood.dds 1");
        EXPECT_STREQ(list["Stone"].GetString(), "../../resources/textures/Stone.dds 0");
    }

    constexpr const char* hover_list = "{\n    \"Hover\": \"../../resources/textures/Hover.dds 1\"\n}";
    constexpr const char* hover_after_wood_list =
        "{\n    \"Wood\": \"../../resources/textures/Wood.dds 1\",\n    \"Hover\": \"../../resources/textures/Hover.dds 1\"\n}";
    constexpr const char* hover_and_wood_list =
        "{\n    \"Hover\": \"../../resources/textures/Hover.dds 1\",\n    \"Wood\": \"../../resources/textures/Wood.dds 1\"\n}";

    // Opens a scene "Own.json" of the world as it is, with `list` as its texture list beside it.
    void OpenWithTextureList(editor_world& w, const std::string& list)
    {
        ASSERT_TRUE(w.world.SaveScene(w.Path("Own.json"), w.Path("Own_EntityInfo.json")));
        WriteText(w.Path("Own.texture"), list);
        ASSERT_TRUE(w.editor->LoadFile(w.Path("Own.json"), "Own.json"));
    }

    // A scene's list also names what its scripts swap in at run time; a save keeps those.
    TEST_F(scene_commands, TextureListKeepsWhatTheScenesOwnListNamed)
    {
        ed.own_textures = {{"Wood", "../../resources/textures/Wood.dds", 1, 0}};
        OpenWithTextureList(w, hover_list);
        w.Named("a", "Wood");
        EXPECT_EQ(ed.SceneTextureListText(), hover_and_wood_list);
    }

    // A huge file in the own list's place is passed over unread, as an unreadable one is.
    TEST_F(scene_commands, TextureListPassesOverAnOwnListPastTheSizeLimit)
    {
        ed.own_textures = {{"Wood", "../../resources/textures/Wood.dds", 1, 0}};
        w.Named("a", "Wood");
        ASSERT_TRUE(w.world.SaveScene(w.Path("Own.json"), w.Path("Own_EntityInfo.json")));
        WriteText(w.Path("Own.texture"), hover_list);
        std::filesystem::resize_file(w.Path("Own.texture"), std::uintmax_t{1} << 40);
        ASSERT_TRUE(ed.LoadFile(w.Path("Own.json"), "Own.json"));
        EXPECT_EQ(ed.SceneTextureListText(), "{\n    \"Wood\": \"../../resources/textures/Wood.dds 1\"\n}");
    }

    // The list a save writes is the one the scene was opened with (or last saved) and what its
    // meshes use: a list file removed or cut short outside the editor since drops nothing.
    TEST(SceneTextureList, SavesKeepTheOneTheSceneWasOpenedWith)
    {
        struct outside_case
        {
            const char* what;
            void (*change)(editor_world&);
            bool saved_in_place; // the confirmation's No tried first, before the save over another scene
        };
        const outside_case cases[] = {
            {"the list removed", [](editor_world& w) { fs::remove(w.Path("Own.texture")); }, true},
            {"the list cut short", [](editor_world& w) { WriteText(w.Path("Own.texture"), "{}"); }, true},
            // A name typed wrong is saved as, its files deleted, and the intended one saved over.
            {"saved as elsewhere, then removed",
             [](editor_world& w) {
                 ASSERT_TRUE(w.editor->SaveAs(w.Path("Scratch"), "Scratch"));
                 fs::remove(w.Path("Scratch.json"));
                 fs::remove_all(w.Path("Scratch"));
             },
             false},
        };
        for (const outside_case& c : cases)
        {
            editor_world w;
            imgui_system& ed = *w.editor;
            ed.own_textures = {{"Wood", "../../resources/textures/Wood.dds", 1, 0}};
            w.Named("a", "Wood");
            ASSERT_TRUE(w.world.SaveScene(w.Path("Other.json"), w.Path("Other_EntityInfo.json")));
            WriteText(w.Path("Other.texture"), "{}");
            OpenWithTextureList(w, hover_and_wood_list);

            c.change(w);
            if (c.saved_in_place)
            {
                // Changed since it was opened: No writes nothing over it and asks for a name.
                const bool there = w.Exists("Own.texture");
                const std::string outside = there ? ReadText(w.Path("Own.texture")) : "";
                ed.AnswerConfirmation(editor::confirm_choice::no);
                EXPECT_EQ(w.Exists("Own.texture"), there) << c.what;
                if (there) EXPECT_EQ(ReadText(w.Path("Own.texture")), outside) << c.what;
                EXPECT_TRUE(ed.save_scene_request) << c.what;
            }
            ASSERT_TRUE(ed.SaveAs(w.Path("Other"), "Other")) << c.what;
            EXPECT_EQ(ReadText(w.Path("Other.texture")), hover_and_wood_list) << c.what;
        }
    }

    // The game loads a scene with its list: a Save As over it keeps what that list names beyond
    // the scene saved (pictures its scripts swap in), after the scene's own entries.
    TEST_F(scene_commands, SaveAsOverASceneKeepsTheEntriesOfTheListItReplaces)
    {
        ed.own_textures = {{"Wood", "../../resources/textures/Wood.dds", 1, 0}};
        w.Named("a", "Wood");
        ASSERT_TRUE(w.world.SaveScene(w.Path("Other.json"), w.Path("Other_EntityInfo.json")));
        WriteText(w.Path("Other.texture"), "{\n    \"Wood\": \"../../resources/textures/Other/Wood.dds 0\",\n    \"Hover\": "
                                           "\"../../resources/textures/Hover.dds 1\"\n}");
        ASSERT_TRUE(ed.SaveAs(w.Path("Other"), "Other"));
        EXPECT_EQ(ReadText(w.Path("Other.texture")), hover_after_wood_list);
        ASSERT_TRUE(ed.SaveCurrentScene(true));
        EXPECT_EQ(ReadText(w.Path("Other.texture")), hover_after_wood_list) << "later saves keep them too";
    }

    // Save As while playing judges the list it replaces against the scene as edited, not what
    // play made of it: a mesh edited to "Wood" that a script switched to "Hover" while playing
    // keeps "Wood" once (the scene's own) and "Hover" from the list replaced, and says so.
    TEST_F(scene_commands, SaveAsWhilePlayingKeepsWhatTheSceneAsEditedLacks)
    {
        ed.own_textures = {{"Wood", "../../resources/textures/Wood.dds", 1, 0}, {"Hover", "../../resources/textures/Hover.dds", 1, 0}};
        w.Named("sign", "Wood");
        ASSERT_TRUE(w.world.SaveScene(w.Path("Other.json"), w.Path("Other_EntityInfo.json")));
        WriteText(w.Path("Other.texture"), "{\n    \"Wood\": \"../../resources/textures/Other/Wood.dds 0\",\n    \"Hover\": "
                                           "\"../../resources/textures/Hover.dds 1\"\n}");
        ed.pending = editor::play_action;
        ed.PlayStop();
        ASSERT_FALSE(ed.edit_mode_requested);
        bool switched = false;
        for (u32 g = 0; g < corvane::entity::max_entities && !switched; ++g)
            if (const name* label = w.Find<name>(g); label && label->Name == "sign") w.Find<mesh>(g)->Texture = "Hover", switched = true;
        ASSERT_TRUE(switched);

        ASSERT_TRUE(ed.SaveAs(w.Path("Other"), "Other"));
        EXPECT_TRUE(ed.edit_mode_requested);
        EXPECT_EQ(ReadText(w.Path("Other.texture")), hover_after_wood_list);
        EXPECT_FALSE(ConsoleSaid(ed, "keeps 1 entry of the list it replaced that the scene saved does not name: Hover").empty());
    }

    TEST_F(scene_commands, SaveAsWritesTheSceneItsTableAndItsTextureListAsOneSave)
    {
        ed.own_textures = {{"Wood", "../../resources/textures/Wood.dds", 1, 0}};
        w.Named("a", "Wood");
        ASSERT_TRUE(ed.SaveAs(w.Path("Level"), "Level"));
        const std::string scene = ReadText(w.Path("Level.json"));
        const std::string table = ReadText(w.Path("Level/Level_EntityInfo.json"));
        EXPECT_EQ(ReadText(w.Path("Level/Level.texture")), "{\n    \"Wood\": \"../../resources/textures/Wood.dds 1\"\n}");

        // A texture list that cannot be replaced (a folder in its place) keeps the other two
        // files as they were.
        fs::remove(w.Path("Level/Level.texture"));
        fs::create_directory(w.Path("Level/Level.texture"));
        w.Named("b", "Wood");
        EXPECT_FALSE(ed.SaveAs(w.Path("Level"), "Level"));
        EXPECT_EQ(ReadText(w.Path("Level.json")), scene);
        EXPECT_EQ(ReadText(w.Path("Level/Level_EntityInfo.json")), table);
    }

    TEST_F(scene_commands, SaveInPlaceLeavesTheTextureListAlone)
    {
        ed.own_textures = {{"Wood", "../../resources/textures/Wood.dds", 1, 0}};
        w.Named("a", "Wood");
        ASSERT_TRUE(ed.SaveAs(w.Path("Level"), "Level"));
        WriteText(w.Path("Level/Level.texture"), "{\"Designer\": \"x.dds 0\"}");
        ed.own_textures.clear();
        w.Named("b", "Stone");
        ASSERT_TRUE(ed.SaveCurrentScene());
        EXPECT_EQ(ReadText(w.Path("Level/Level.texture")), "{\"Designer\": \"x.dds 0\"}");
        serial_test::scene_world loaded;
        ASSERT_TRUE(corvane::serial::LoadScene(loaded.world, w.Path("Level.json"), w.Path("Level/Level_EntityInfo.json")));
        EXPECT_EQ(loaded.LiveCount(), 2u);
    }

    TEST_F(scene_commands, OpeningReadsTheEntityTableFromTheScenesFolder)
    {
        w.Named("Kept");
        fs::create_directories(w.folder.path / "Levels");
        ASSERT_TRUE(ed.SaveAs(w.Path("Levels/Level1.json"), "Level1.json"));
        ed.current_scene_path.clear();
        w.Named("Extra");

        ASSERT_TRUE(ed.LoadFile(w.Path("Levels/Level1.json"), "Level1.json"));
        EXPECT_EQ(w.LiveCount(), 1u);
        EXPECT_EQ(ed.current_entity_info_path, w.Path("Levels/Level1/Level1_EntityInfo.json"));
        EXPECT_EQ(w.world.scene_manager.Current()->entity_info_file, w.Path("Levels/Level1/Level1_EntityInfo.json"));
    }

    TEST_F(scene_commands, OpeningFallsBackToFilesBesideTheScene)
    {
        w.Named("Kept");
        ASSERT_TRUE(w.world.SaveScene(w.Path("Flat.json"), w.Path("Flat_EntityInfo.json")));
        ASSERT_TRUE(ed.LoadFile(w.Path("Flat.json"), "Flat.json"));
        EXPECT_EQ(ed.current_entity_info_path, w.Path("Flat_EntityInfo.json"));
        EXPECT_EQ(w.LiveCount(), 1u);
    }

    // A scene whose table lies in its own folder and whose texture list lies beside it: a save
    // killed as the list is about to take its place is finished by the next load, whether the
    // editor opens the scene or the game loads it from its scene list entry.
    TEST(SceneCommandsKilled, ASaveInTheMixedLayoutIsFinishedByTheNextLoad)
    {
        enum class next_load { editor, game };
        for (const next_load loader : {next_load::editor, next_load::game})
        {
            editor_world w;
            imgui_system& ed = *w.editor;
            ed.own_textures = {{"Wood", "../../resources/textures/Wood.dds", 1, 0}, {"Stone", "../../resources/textures/Stone.dds", 1, 0}};
            w.Named("old", "Wood");
            fs::create_directories(w.Path("Mixed"));
            ASSERT_TRUE(w.world.SaveScene(w.Path("Mixed.json"), w.Path("Mixed/Mixed_EntityInfo.json")));
            WriteText(w.Path("Mixed.texture"), ed.SceneTextureListText());
            ASSERT_TRUE(ed.LoadFile(w.Path("Mixed.json"), "Mixed.json"));
            ASSERT_EQ(ed.current_texture_list_path, w.Path("Mixed.texture"));
            const std::string old_list = ReadText(w.Path("Mixed.texture"));
            w.Named("new", "Stone");
            const std::string new_list = ed.SceneTextureListText();

            const pid_t child = ::fork();
            if (child == 0)
            {
                corvane::serial::FileOps().Rename = [](const char* from, const char* to) {
                    if (std::string_view(to).ends_with("Mixed.texture") && std::string_view(from).ends_with(".tmp")) ::raise(SIGKILL);
                    return std::rename(from, to);
                };
                ed.AnswerConfirmation(editor::confirm_choice::no); // saves in place, texture list included
                ::_exit(0);
            }
            int status = 0;
            ::waitpid(child, &status, 0);
            ASSERT_TRUE(WIFSIGNALED(status));
            ASSERT_EQ(ReadText(w.Path("Mixed.texture")), old_list) << "killed before the list was replaced";

            serial_test::log_capture log;
            serial_test::scene_world loaded;
            if (loader == next_load::editor)
            {
                ASSERT_TRUE(ed.LoadFile(w.Path("Mixed.json"), "Mixed.json"));
                EXPECT_EQ(w.LiveCount(), 2u);
            }
            else
            {
                const corvane::scene::instance listed{"Mixed", w.Path("Mixed.json"), w.Path("Mixed/Mixed_EntityInfo.json"), w.Path("Mixed.texture")};
                ASSERT_EQ(listed.Load(loaded.world), corvane::scene::load_outcome::loaded);
                EXPECT_EQ(loaded.LiveCount(), 2u);
            }
            EXPECT_EQ(ReadText(w.Path("Mixed.texture")), new_list);
            EXPECT_EQ(log.Text().find("refused"), std::string::npos) << log.Text();
            std::vector<std::string> files;
            for (const auto& entry : fs::recursive_directory_iterator(w.folder.path))
                if (entry.path().filename().string().starts_with("Mixed")) files.push_back(fs::relative(entry.path(), w.folder.path).string());
            std::sort(files.begin(), files.end());
            EXPECT_EQ(files, (std::vector<std::string>{"Mixed", "Mixed.json", "Mixed.texture", "Mixed/Mixed_EntityInfo.json"}));
        }
    }

    TEST_F(scene_commands, AFileThatIsNoSceneLeavesTheWorldAlone)
    {
        w.Named("Kept");
        WriteText(w.Path("notes.json"), "{\"Prefabs\": []}");
        WriteText(w.Path("broken.json"), "{\"Entities\": [");
        for (const char* file : {"notes.json", "broken.json", "missing.json"})
        {
            EXPECT_FALSE(ed.LoadFile(w.Path(file), file)) << file;
            EXPECT_EQ(w.LiveCount(), 1u) << file;
            EXPECT_TRUE(ed.current_scene_path.empty()) << file;
        }
    }

    // Whether a file can fill the world is judged within what a world holds, so a huge list is
    // refused at its element past that rather than read whole; a quit stops the judging without
    // calling the file anything.
    TEST_F(scene_commands, AnOpenPastWhatAWorldHoldsOrStoppedByAQuitLeavesTheWorldAlone)
    {
        w.Named("Kept");
        std::string zeros = "{\"Entities\": [0";
        for (int i = 1; i < 30'000'000; ++i) zeros += ",0";
        WriteText(w.Path("Huge.json"), zeros + "]}");
        const platform_test::child_outcome outcome = platform_test::RunInChild([&] {
            serial_test::log_capture log;
            const bool opened = ed.LoadFile(w.Path("Huge.json"), "Huge.json");
            return opened ? 1 : log.Text().find("holds more than") == std::string::npos ? 2 : w.LiveCount() != 1 ? 3 : 0;
        }, platform_test::no_time_limit);
        EXPECT_EQ(outcome.exit_code, 0) << "1: opened, 2: not refused for its length, 3: the world changed";
        EXPECT_LT(outcome.growth_kib, 256L << 10) << "kilobytes the open took at its peak";

        // Two million values in lists a world may hold: long enough to be asked about a quit.
        std::string lists = "{\"Entities\": [{\"Long\": [[0";
        for (int i = 1; i < 2'000'000; ++i) lists += i % 1000 == 0 ? "],[0" : ",0";
        WriteText(w.Path("Long.json"), lists + "]]}]}");
        corvane::platform::SetWindowCloseCheck([] { return true; });
        serial_test::log_capture log;
        const bool opened = ed.LoadFile(w.Path("Long.json"), "Long.json");
        corvane::platform::SetWindowCloseCheck({});
        EXPECT_FALSE(opened);
        EXPECT_EQ(w.LiveCount(), 1u);
        EXPECT_NE(log.Text().find("asked to quit"), std::string::npos) << log.Text();
        EXPECT_EQ(ConsoleSaid(ed, "is not a scene file"), std::vector<std::string>{});
    }

    TEST_F(scene_commands, PrefabLoadsAreRefusedForOtherFilesAndWhilePlaying)
    {
        ASSERT_TRUE(w.world.CreateBlankPrefab().has_value());
        ASSERT_TRUE(w.world.SavePrefabs(w.Path("Props.prefab")));

        // A refusal ends the prefab load: the next file opened is a scene again.
        ed.prefab_load = true;
        EXPECT_FALSE(ed.LoadFile(w.Path("Props.json"), "Props.json"));
        EXPECT_FALSE(ed.prefab_load);
        ed.prefab_load = true;
        ed.edit_mode_requested = false;
        EXPECT_FALSE(ed.LoadFile(w.Path("Props.prefab"), "Props.prefab"));
        EXPECT_FALSE(ed.prefab_load);
        EXPECT_EQ(w.LiveCount(), 1u);

        ed.prefab_load = true;
        ed.edit_mode_requested = true;
        EXPECT_TRUE(ed.LoadFile(w.Path("Props.prefab"), "Props.prefab"));
        EXPECT_FALSE(ed.prefab_load);
        EXPECT_EQ(w.LiveCount(), 2u);
    }

    TEST_F(scene_commands, PlayThenStopRestoresTheWorldExactly)
    {
        for (const char* n : {"a", "b", "c"}) w.Fill(w.Named(n));
        ASSERT_TRUE(w.world.SaveScene(w.Path("before.json"), w.Path("before_info.json")));
        serial_test::scene_world reference;
        ASSERT_TRUE(corvane::serial::LoadScene(reference.world, w.Path("before.json"), w.Path("before_info.json")));

        ed.pending = editor::play_action;
        ed.PlayStop();
        EXPECT_EQ(ed.pending, editor::no_action);
        EXPECT_FALSE(ed.edit_mode_requested);
        EXPECT_TRUE(w.Exists("temp/TempScene.json"));
        EXPECT_TRUE(w.Exists("temp/TempEntityInfo.json"));
        EXPECT_EQ(serial_test::WorldDifference(w.world, reference.world), "");

        ed.OnFrameStart();
        EXPECT_FALSE(w.world.paused) << "playing runs the world from the next frame";

        // What happens while playing is lost on stop.
        w.Named("made while playing");
        w.Find<name>(0)->Name = "changed";

        ed.pending = editor::stop_action;
        ed.PlayStop();
        EXPECT_TRUE(ed.edit_mode_requested);
        EXPECT_EQ(serial_test::WorldDifference(w.world, reference.world), "");
        ed.OnFrameStart();
        EXPECT_TRUE(w.world.paused);
    }

    // Replaces the first "mine" in a file with "mime": a change that keeps the file's size.
    void MisspellMine(const std::string& file)
    {
        std::string text = ReadText(file);
        const std::size_t at = text.find("\"mine\"");
        ASSERT_NE(at, std::string::npos) << file;
        text.replace(at, 6, "\"mime\"");
        WriteText(file, text);
    }

    // The play files are anyone's: another editor's Play writes the same two (of the same sizes,
    // even), and they can be removed. Stop then gives back the scene as edited from the editor's
    // own copy and says so; the scene keeps its files, and Save writes what it would have
    // written had there been no Play. The own copy sits in the system's temporary folder, where
    // a cleaner may remove or a stray writer change it meanwhile: Stop checks it against what
    // Play wrote and writes that again before it trusts it.
    TEST(EditorPlay, StopGivesBackTheSceneAsEditedWhateverBecameOfThePlayFilesAndItsOwnCopy)
    {
        struct outside_case
        {
            const char* what;
            void (*change)(editor_test::editor_world&);
            const char* said;
        };
        const outside_case play_file_cases[] = {
            {"both removed", [](editor_test::editor_world& w) { fs::remove_all(w.Path("temp")); }, "removed since Play"},
            {"the table removed", [](editor_test::editor_world& w) { fs::remove(w.Path("temp/TempEntityInfo.json")); }, "removed since Play"},
            {"another scene's played",
             [](editor_test::editor_world& w) {
                 serial_test::scene_world other;
                 other.Create(other.Archetype({name::typedef_v.guid}, "Other"));
                 ASSERT_TRUE(other.world.SaveScene(w.Path("temp/TempScene.json"), w.Path("temp/TempEntityInfo.json")));
             },
             "written over since Play"},
            {"a name changed, the sizes kept", [](editor_test::editor_world& w) { MisspellMine(w.Path("temp/TempScene.json")); },
             "written over since Play"},
        };
        struct own_copy_case
        {
            const char* what;
            void (*change)(imgui_system&);
        };
        const own_copy_case own_copy_cases[] = {
            {"own copy kept", [](imgui_system&) {}},
            {"own folder removed", [](imgui_system& ed) { fs::remove_all(ed.play_folder->Path()); }},
            {"own table removed", [](imgui_system& ed) { fs::remove(ed.OwnEntityInfoPath()); }},
            {"own name changed, the sizes kept", [](imgui_system& ed) { MisspellMine(ed.OwnScenePath()); }},
        };
        for (const outside_case& play_files : play_file_cases)
            for (const own_copy_case& own_copy : own_copy_cases)
            {
                const std::string what = std::string(play_files.what) + ", " + own_copy.what;
                editor_world w;
                imgui_system& ed = *w.editor;
                w.Named("mine");
                const u32 gone = w.Named("gone");
                ASSERT_TRUE(ed.SaveAs(w.Path("Mine"), "Mine"));
                editor::DeleteEntity(w.world, gone);
                // What Save writes of the scene as edited.
                ASSERT_TRUE(w.world.SaveScene(w.Path("edited.json"), w.Path("edited_info.json")));
                ed.pending = editor::play_action;
                ed.PlayStop();
                ASSERT_FALSE(ed.edit_mode_requested) << what;
                w.Named("made while playing");
                w.Find<name>(0)->Name = "changed while playing";

                play_files.change(w);
                own_copy.change(ed);
                ed.pending = editor::stop_action;
                ed.PlayStop();
                EXPECT_TRUE(ed.edit_mode_requested) << what;
                EXPECT_FALSE(ConsoleSaid(ed, "restored as edited from this editor's own copy", play_files.said).empty()) << what;

                EXPECT_EQ(ed.current_scene_path, w.Path("Mine.json")) << what;
                ASSERT_TRUE(ed.SaveCurrentScene()) << what;
                EXPECT_EQ(ReadText(w.Path("Mine.json")), ReadText(w.Path("edited.json"))) << what;
                EXPECT_EQ(ReadText(w.Path("Mine/Mine_EntityInfo.json")), ReadText(w.Path("edited_info.json"))) << what;
            }
    }

    // The play folders in the system's temporary folder.
    std::vector<std::string> PlayFolders(const fs::path& temp)
    {
        std::vector<std::string> folders;
        for (const auto& entry : fs::directory_iterator(temp))
            if (entry.path().filename().string().starts_with("corvane_play_")) folders.push_back(entry.path().string());
        return folders;
    }

    // An editor that ends during Play without its orderly shut-down (kill -9, the quit watchdog,
    // a crash) leaves its play folder behind: the next editor's start removes it, and keeps the
    // one an editor still running holds.
    TEST(EditorPlay, AnEditorsStartRemovesThePlayFoldersOfEditorsThatWereKilled)
    {
        const platform_test::system_temp_folder temp;
        const auto play = [] {
            static std::unique_ptr<editor_world> w;
            w = std::make_unique<editor_world>();
            w->Named("played");
            w->editor->pending = editor::play_action;
            w->editor->PlayStop();
            return w->editor->play_folder ? w->editor->play_folder->Path().string() : std::string{};
        };
        platform_test::waiting_process killed(play);
        platform_test::waiting_process running(play);
        ASSERT_TRUE(fs::exists(fs::path(killed.Said()) / "TempScene.json")) << killed.Said();
        ASSERT_TRUE(fs::exists(fs::path(running.Said()) / "TempScene.json")) << running.Said();
        killed.Kill();
        {
            editor_world next;
            EXPECT_EQ(PlayFolders(temp.Path()), std::vector<std::string>{running.Said()});
            EXPECT_EQ(ConsoleSaid(*next.editor, "Removed a play folder that editors no longer running left in").size(), 1u);
        }
        EXPECT_EQ(PlayFolders(temp.Path()), std::vector<std::string>{running.Said()});
    }

    // The editor's own shut-down removes its play folder: a program whose scripts left threads
    // running ends straight after it, its systems never destroyed.
    TEST(EditorPlay, TheShutDownRemovesThePlayFolder)
    {
        const platform_test::system_temp_folder temp;
        editor_world w;
        w.Named("played");
        w.editor->pending = editor::play_action;
        w.editor->PlayStop();
        ASSERT_EQ(PlayFolders(temp.Path()).size(), 1u);
        w.world.system_manager.OnTerminate.Fire();
        EXPECT_EQ(PlayFolders(temp.Path()), std::vector<std::string>{});
    }

    // Without a snapshot of its Play, Stop has nothing to give back: the world stays as played,
    // and Save asks for a name rather than write it over the scene's files.
    TEST_F(scene_commands, StopWithoutASnapshotLeavesTheScenesFilesAlone)
    {
        w.Named("mine");
        ASSERT_TRUE(ed.SaveAs(w.Path("Mine"), "Mine"));
        const std::string saved = ReadText(w.Path("Mine.json"));
        ed.edit_mode_requested = false;
        w.Named("made while playing");
        ed.pending = editor::stop_action;
        ed.PlayStop();
        EXPECT_TRUE(ed.edit_mode_requested);
        EXPECT_EQ(w.LiveCount(), 2u) << "the world stays as played";
        EXPECT_TRUE(ed.current_scene_path.empty());
        EXPECT_FALSE(ed.SaveCurrentScene());
        EXPECT_TRUE(ed.save_scene_request);
        EXPECT_EQ(ReadText(w.Path("Mine.json")), saved);
    }

    TEST_F(scene_commands, PlayIsAbortedWhenTheSnapshotCannotBeSaved)
    {
        w.Named("precious");
        // A file where the temporary folder would go.
        WriteText(w.Path("temp"), "");
        ed.pending = editor::play_action;
        ed.PlayStop();
        EXPECT_EQ(ed.pending, editor::no_action);
        EXPECT_TRUE(ed.edit_mode_requested);
        ASSERT_EQ(w.LiveCount(), 1u);
        EXPECT_EQ(w.Find<name>(0)->Name, "precious");
    }

    // While the level plays, the main thread's warnings and errors (a script that threw, an engine
    // call that failed) reach the console as they do while Play starts; a thread of a script's own
    // writes to standard output only. Stopped, or taken by a script to a scene of the game, where
    // the editor is neither drawn nor heard, the console takes no more of them.
    TEST_F(scene_commands, WhileTheLevelPlaysTheMainThreadsWarningsAndErrorsReachTheConsole)
    {
        w.Named("played");
        ASSERT_TRUE(w.world.SaveScene(w.Path("menu.json"), w.Path("menu_info.json")));
        WriteText(w.Path("menu.texture"), "");
        w.world.scene_manager.scenes.push_back({"Menu", w.Path("menu.json"), w.Path("menu_info.json"), w.Path("menu.texture")});
        const auto tell = [](const std::string& when) {
            spdlog::error("told {}", when);
            std::thread([&when] { spdlog::error("told {} by a script's thread", when); }).join();
            spdlog::info("told {} below a warning", when);
        };
        const auto play = [this] {
            ed.pending = editor::play_action;
            ed.PlayStop();
            ASSERT_FALSE(ed.edit_mode_requested);
        };

        tell("before Play");
        play();
        tell("while playing");
        ed.pending = editor::stop_action;
        ed.PlayStop();
        tell("after Stop");
        play();
        w.world.scene_manager.ChangeScene("Menu");
        ASSERT_EQ(w.world.scene_manager.CurrentName(), "Menu");
        tell("in the game's scene");

        std::vector<std::string> told;
        for (const std::string& line : ConsoleSaid(ed, "told ")) told.push_back(line.substr(line.find(" - ") + 3));
        EXPECT_EQ(told, std::vector<std::string>{"told while playing"});
    }

    TEST_F(scene_commands, SaveInPlaceNeedsKnownFilesElseAsksForAName)
    {
        EXPECT_FALSE(ed.SaveCurrentScene());
        EXPECT_TRUE(ed.save_scene_request);

        ed.save_scene_request = false;
        ASSERT_TRUE(ed.SaveAs(w.Path("Kept"), "Kept"));
        w.Named("added");
        ASSERT_TRUE(ed.SaveCurrentScene());
        EXPECT_FALSE(ed.save_scene_request);
        serial_test::scene_world loaded;
        ASSERT_TRUE(corvane::serial::LoadScene(loaded.world, w.Path("Kept.json"), w.Path("Kept/Kept_EntityInfo.json")));
        EXPECT_EQ(serial_test::WorldDifference(w.world, loaded.world), "");
    }

    struct confirm_case
    {
        editor::pending_action action;
        editor::confirm_choice choice;
        bool world_emptied;
        bool open_request;
        bool save_request;
        bool running;
        bool paths_cleared;
    };

    TEST(EditorConfirmation, EachAnswerCarriesOutOrDropsThePendingAction)
    {
        using enum editor::confirm_choice;
        const confirm_case cases[] = {
            {editor::new_scene_action, yes, true, false, false, true, true},
            {editor::new_scene_action, cancel, false, false, false, true, false},
            {editor::open_scene_action, yes, false, true, false, true, false},
            {editor::open_scene_action, no, false, false, false, true, false},
            {editor::exit_action, yes, false, false, false, false, false},
            {editor::exit_action, cancel, false, false, false, true, false},
            {editor::exit_action, no, false, false, false, true, false},
        };
        for (const auto& c : cases)
        {
            editor_world w;
            imgui_system& ed = *w.editor;
            w.Named("here");
            ASSERT_TRUE(ed.SaveAs(w.Path("Known"), "Known"));

            ed.pending = c.action;
            ed.AnswerConfirmation(c.choice);
            const std::string which = std::to_string(c.action) + " " + std::to_string(static_cast<int>(c.choice));
            EXPECT_EQ(ed.pending, editor::no_action) << which;
            EXPECT_EQ(w.LiveCount() == 0, c.world_emptied) << which;
            EXPECT_EQ(ed.open_scene_request, c.open_request) << which;
            EXPECT_EQ(ed.save_scene_request, c.save_request) << which;
            EXPECT_EQ(w.world.running, c.running) << which;
            EXPECT_EQ(ed.current_scene_path.empty(), c.paths_cleared) << which;
        }
    }

    // The question is whether the work was saved: No saves it where it came from, texture list
    // included, and drops the action; the scene stays the current one.
    TEST_F(scene_commands, NoSavesTheSceneInPlaceAndDropsTheAction)
    {
        ed.own_textures = {{"Wood", "../../resources/textures/Wood.dds", 1, 0}, {"Stone", "../../resources/textures/Stone.dds", 1, 0}};
        w.Named("kept", "Wood");
        ASSERT_TRUE(ed.SaveAs(w.Path("Known"), "Known"));
        for (const editor::pending_action action : {editor::new_scene_action, editor::open_scene_action, editor::exit_action})
        {
            const u32 added = w.Named("added " + std::to_string(action), "Stone");
            ed.pending = action;
            ed.AnswerConfirmation(editor::confirm_choice::no);
            EXPECT_FALSE(ed.save_scene_request) << action;
            EXPECT_FALSE(ed.open_scene_request) << action;
            EXPECT_EQ(ed.pending, editor::no_action) << action;
            EXPECT_TRUE(w.world.running) << action;
            EXPECT_EQ(ed.current_scene_path, w.Path("Known.json")) << action;

            serial_test::scene_world loaded;
            ASSERT_TRUE(corvane::serial::LoadScene(loaded.world, w.Path("Known.json"), w.Path("Known/Known_EntityInfo.json")));
            EXPECT_EQ(serial_test::WorldDifference(w.world, loaded.world), "") << action;
            EXPECT_NE(ReadText(w.Path("Known/Known.texture")).find("Stone"), std::string::npos) << action;
            EXPECT_EQ(w.Find<name>(added)->Name, "added " + std::to_string(action)) << "the world stays as it was";
        }
    }

    TEST_F(scene_commands, NoWithoutTheScenesFilesAsksForANameAndWritesNothing)
    {
        w.Named("unsaved");
        const auto files_before = std::distance(fs::recursive_directory_iterator(w.folder.path), fs::recursive_directory_iterator{});
        for (const editor::pending_action action : {editor::new_scene_action, editor::open_scene_action, editor::exit_action})
        {
            ed.save_scene_request = false;
            ed.pending = action;
            ed.AnswerConfirmation(editor::confirm_choice::no);
            EXPECT_TRUE(ed.save_scene_request) << action;
            EXPECT_EQ(ed.pending, editor::no_action) << action;
            EXPECT_TRUE(w.world.running) << action;
            EXPECT_EQ(w.LiveCount(), 1u) << action;
        }
        EXPECT_EQ(std::distance(fs::recursive_directory_iterator(w.folder.path), fs::recursive_directory_iterator{}), files_before);
    }

    TEST_F(scene_commands, NewSceneCannotOverwriteThePreviousScene)
    {
        w.Named("old");
        ASSERT_TRUE(ed.SaveAs(w.Path("Old"), "Old"));
        const std::string saved = ReadText(w.Path("Old.json"));
        ed.pending = editor::new_scene_action;
        ed.AnswerConfirmation(editor::confirm_choice::yes);
        EXPECT_FALSE(ed.SaveCurrentScene());
        EXPECT_TRUE(ed.save_scene_request);
        EXPECT_EQ(ReadText(w.Path("Old.json")), saved);
    }

    TEST_F(scene_commands, BrowsedSceneOpensOnlyOnceItsPathIsKnown)
    {
        w.Named("one");
        ASSERT_TRUE(ed.SaveAs(w.Path("Browsed"), "Browsed"));
        w.Named("two");

        ed.pending = editor::open_browsed_scene_action;
        ed.AnswerConfirmation(editor::confirm_choice::yes);
        EXPECT_EQ(ed.pending, editor::open_browsed_scene_action) << "the popup stays until there is a path";
        EXPECT_EQ(w.LiveCount(), 2u);

        ed.browsed_scene_path = w.Path("Browsed.json");
        ed.browsed_scene_name = "Browsed.json";
        ed.AnswerConfirmation(editor::confirm_choice::yes);
        EXPECT_EQ(ed.pending, editor::no_action);
        EXPECT_EQ(w.LiveCount(), 1u);
        EXPECT_EQ(ed.current_scene_path, w.Path("Browsed.json"));
        EXPECT_TRUE(ed.browsed_scene_path.empty());
    }

    // The scene being edited stays the current one, so a later Save writes its own files and
    // never those of the scene that was offered and declined.
    TEST_F(scene_commands, ADeclinedBrowsedSceneLeavesTheCurrentScene)
    {
        w.Named("other");
        ASSERT_TRUE(ed.SaveAs(w.Path("Other"), "Other"));
        const std::string other = ReadText(w.Path("Other.json"));
        ed.pending = editor::new_scene_action;
        ed.AnswerConfirmation(editor::confirm_choice::yes);
        w.Named("mine");
        ASSERT_TRUE(ed.SaveAs(w.Path("Mine"), "Mine"));

        for (const editor::confirm_choice answer : {editor::confirm_choice::no, editor::confirm_choice::cancel})
        {
            ed.browsed_scene_path = w.Path("Other.json");
            ed.browsed_scene_name = "Other.json";
            ed.pending = editor::open_browsed_scene_action;
            ed.AnswerConfirmation(answer);
            EXPECT_EQ(ed.current_scene_path, w.Path("Mine.json"));
            EXPECT_TRUE(ed.browsed_scene_path.empty());
            ASSERT_TRUE(ed.SaveCurrentScene());
            EXPECT_EQ(ReadText(w.Path("Other.json")), other);
        }
    }

    TEST_F(scene_commands, AFailedOpenForgetsTheScenesFilesOnceTheWorldWasEmptied)
    {
        w.Named("mine");
        ASSERT_TRUE(ed.SaveAs(w.Path("Mine"), "Mine"));
        // Not a scene at all: the world and the current scene stay.
        WriteText(w.Path("notes.json"), "{}");
        EXPECT_FALSE(ed.LoadFile(w.Path("notes.json"), "notes.json"));
        EXPECT_EQ(ed.current_scene_path, w.Path("Mine.json"));
        // A scene whose entity table is missing loads only in part: Save must not write that
        // world over either scene.
        WriteText(w.Path("Half.json"), ReadText(w.Path("Mine.json")));
        EXPECT_FALSE(ed.LoadFile(w.Path("Half.json"), "Half.json"));
        EXPECT_TRUE(ed.current_scene_path.empty());
        EXPECT_FALSE(ed.SaveCurrentScene());
        EXPECT_TRUE(ed.save_scene_request);
    }

    // A world that is no longer the scene whose files were known (a Stop that could not restore
    // it leaves it as played) is still that scene's work: Save As writes the list it was opened
    // with, the entry no mesh uses included.
    TEST_F(scene_commands, AForgottenSceneKeepsItsTextureListEntries)
    {
        ed.own_textures = {{"Wood", "../../resources/textures/Wood.dds", 1, 0}};
        w.Named("a", "Wood");
        OpenWithTextureList(w, hover_and_wood_list);
        ed.ForgetCurrentScene("it was not restored after Play");
        ASSERT_TRUE(ed.current_scene_path.empty());
        const std::vector<editor::texture_entry> kept = ed.SceneTextureList();
        ASSERT_EQ(kept.size(), 2u);
        EXPECT_EQ(kept[0].name, "Hover");
        EXPECT_EQ(kept[1].name, "Wood");
        ASSERT_TRUE(ed.SaveAs(w.Path("Elsewhere"), "Elsewhere"));
        EXPECT_EQ(ReadText(w.Path("Elsewhere/Elsewhere.texture")), hover_and_wood_list);
    }

    TEST_F(scene_commands, PrefabRequestsTurnIntoDialogRequests)
    {
        const std::tuple<editor::pending_action, bool, bool, bool, bool> cases[] = {
            // action, prefab save, selected only, prefab load, which dialog (true: save)
            {editor::save_all_prefabs_action, true, false, false, true},
            {editor::save_selected_prefab_action, true, true, false, true},
            {editor::load_prefabs_action, false, false, true, false},
        };
        for (const auto& [action, save, only, load, save_dialog] : cases)
        {
            ed.prefab_save = ed.selected_prefab_only = ed.prefab_load = ed.open_scene_request = ed.save_scene_request = false;
            ed.pending = action;
            ed.CarryOutPrefabActions();
            EXPECT_EQ(ed.pending, editor::no_action);
            EXPECT_EQ(ed.prefab_save, save);
            EXPECT_EQ(ed.selected_prefab_only, only);
            EXPECT_EQ(ed.prefab_load, load);
            EXPECT_EQ(ed.save_scene_request, save_dialog);
            EXPECT_EQ(ed.open_scene_request, !save_dialog);
        }

        ed.pending = editor::load_browsed_prefab_action;
        ed.CarryOutPrefabActions();
        EXPECT_EQ(ed.pending, editor::load_browsed_prefab_action) << "waits for the asset browser's path";
    }
}
