#include "console_said.h"
#include "editor_world.h"

#include "ecs/coordinator.h"
#include "editor/entity_edits.h"
#include "serialization/file_ops.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

namespace
{
    namespace editor = corvane::editor;
    namespace fs = std::filesystem;
    using editor_test::ConsoleSaid;
    using editor_test::editor_world;
    using serial_test::ReadText;
    using serial_test::WriteText;

    const char* const level_files[] = {"LevelTwo.json", "LevelTwo/LevelTwo_EntityInfo.json", "LevelTwo/LevelTwo.texture"};

    // LevelTwo's three files as they are now ("" for one that is not there).
    std::map<std::string, std::string> LevelFiles(const editor_world& w)
    {
        std::map<std::string, std::string> files;
        for (const char* file : level_files) files[file] = w.Exists(file) ? ReadText(w.Path(file)) : "";
        return files;
    }

    // The names of the files whose bytes differ between the two (a message short enough to read).
    std::string Differing(const std::map<std::string, std::string>& before, const std::map<std::string, std::string>& after)
    {
        std::string differing;
        for (const auto& [file, bytes] : before)
            if (after.at(file) != bytes) differing += " " + file;
        return differing;
    }

    u32 IndexOf(editor_world& w, const std::string& wanted)
    {
        for (u32 g = 0; g < corvane::entity::max_entities; ++g)
            if (const name* label = w.Find<name>(g); label && label->Name == wanted) return g;
        return corvane::entity::max_entities;
    }

    // Two editors on one folder of scenes. The second one made keeps the console (the editor's
    // loggers are the last editor's), so `mine` is made after `other`.
    struct editors_on_one_folder
    {
        editor_world other;
        editor_world mine;
        imgui_system& ed = *mine.editor;

        editors_on_one_folder()
        {
            for (editor_world* w : {&other, &mine})
                w->editor->own_textures = {{"Wood", "../../resources/textures/Wood.dds", 1, 0}, {"Green", "../../resources/textures/Green.dds", 1, 0}};
            other.Named("Crate", "Wood");
            other.Named("Sign", "Wood");
            EXPECT_TRUE(other.editor->SaveAs(mine.Path("LevelTwo"), "LevelTwo"));
            EXPECT_TRUE(ed.LoadFile(mine.Path("LevelTwo.json"), "LevelTwo.json"));
            mine.Named("Mine", "Wood");
        }

        // `other` becomes another level (LevelOne's blocks) and is saved as LevelTwo.
        void OtherSavesAnotherLevelOverLevelTwo()
        {
            other.editor->ResetEditorWorld();
            other.Named("Block_Green", "Green");
            ASSERT_TRUE(other.editor->SaveAs(mine.Path("LevelTwo.json"), "LevelTwo.json"));
        }
    };

    struct two_editors : ::testing::Test, editors_on_one_folder
    {
    };

    // A opens LevelTwo; B saves another level as LevelTwo; A's close, then No: A writes nothing,
    // says why and asks for a name. B's later Save leaves the level whole: its scene and its
    // texture list are B's, not a mix of both.
    TEST_F(two_editors, NoAtTheCloseQuestionLeavesALevelAnotherEditorSavedAsItAlone)
    {
        OtherSavesAnotherLevelOverLevelTwo();
        const auto saved_by_other = LevelFiles(mine);

        ed.pending = editor::exit_action;
        ed.AnswerConfirmation(editor::confirm_choice::no);
        EXPECT_EQ(Differing(saved_by_other, LevelFiles(mine)), "");
        EXPECT_TRUE(ed.save_scene_request) << "a name is asked for";
        EXPECT_TRUE(mine.world.running) << "the exit is dropped";
        EXPECT_FALSE(ConsoleSaid(ed, "LevelTwo.json was not saved", "written over by another writer").empty());

        other.Named("Block_Yellow", "Green");
        ASSERT_TRUE(other.editor->SaveCurrentScene());
        const std::string list = ReadText(mine.Path("LevelTwo/LevelTwo.texture"));
        EXPECT_NE(list.find("Green"), std::string::npos) << list;
        EXPECT_NE(ReadText(mine.Path("LevelTwo.json")).find("Block_Yellow"), std::string::npos);
        EXPECT_EQ(ReadText(mine.Path("LevelTwo.json")).find("Mine"), std::string::npos);
    }

    // Whatever another writer did to the files of the open scene since this editor opened or
    // saved them, a save of this editor that would write over them writes nothing, says what
    // changed, forgets the scene's files and asks for a name.
    TEST_F(two_editors, NoSaveWritesOverFilesAnotherWriterChangedOrRemoved)
    {
        struct outside_case
        {
            const char* what;
            bool plays; // this editor plays while the other writer writes
            void (*change)(editors_on_one_folder&);
            void (*save)(imgui_system&);
            const char* said;
        };
        const outside_case cases[] = {
            {"the other editor deletes an entity and saves while this one plays; Stop, then Save", true,
             [](editors_on_one_folder& t) {
                 ASSERT_TRUE(t.other.editor->LoadFile(t.mine.Path("LevelTwo.json"), "LevelTwo.json"));
                 editor::DeleteEntity(t.other.world, IndexOf(t.other, "Sign"));
                 ASSERT_TRUE(t.other.editor->SaveCurrentScene());
             },
             [](imgui_system& ed) {
                 ed.pending = editor::stop_action;
                 ed.PlayStop();
                 ASSERT_TRUE(ed.edit_mode_requested);
                 ed.SaveCurrentScene();
             },
             "written over"},
            {"another level saved as it; Save while playing", true, [](editors_on_one_folder& t) { t.OtherSavesAnotherLevelOverLevelTwo(); },
             [](imgui_system& ed) { ed.SaveCurrentScene(); }, "written over"},
            {"its texture list removed; No", false, [](editors_on_one_folder& t) { fs::remove(t.mine.Path("LevelTwo/LevelTwo.texture")); },
             [](imgui_system& ed) { ed.AnswerConfirmation(editor::confirm_choice::no); }, "LevelTwo.texture was removed"},
            {"a name in its scene file changed, the size kept; Save", false,
             [](editors_on_one_folder& t) {
                 std::string text = ReadText(t.mine.Path("LevelTwo.json"));
                 const std::size_t at = text.find("\"Crate\"");
                 ASSERT_NE(at, std::string::npos);
                 text.replace(at, 7, "\"Craft\"");
                 WriteText(t.mine.Path("LevelTwo.json"), text);
             },
             [](imgui_system& ed) { ed.SaveCurrentScene(); }, "LevelTwo.json was written over"},
            {"its scene file removed; Save", false, [](editors_on_one_folder& t) { fs::remove(t.mine.Path("LevelTwo.json")); },
             [](imgui_system& ed) { ed.SaveCurrentScene(); }, "LevelTwo.json was removed"},
            {"saved in place by the other editor; Save As onto it (Yes to replace)", false,
             [](editors_on_one_folder& t) {
                 ASSERT_TRUE(t.other.editor->LoadFile(t.mine.Path("LevelTwo.json"), "LevelTwo.json"));
                 t.other.Named("Added");
                 ASSERT_TRUE(t.other.editor->SaveCurrentScene(true));
             },
             [](imgui_system& ed) { ed.SaveAs(ed.current_scene_path, "LevelTwo.json"); }, "written over"},
        };
        for (const outside_case& c : cases)
        {
            editors_on_one_folder t;
            imgui_system& ed = t.ed;
            if (c.plays)
            {
                ed.pending = editor::play_action;
                ed.PlayStop();
                ASSERT_FALSE(ed.edit_mode_requested) << c.what;
            }
            c.change(t);
            const auto changed = LevelFiles(t.mine);

            c.save(ed);
            EXPECT_EQ(Differing(changed, LevelFiles(t.mine)), "") << c.what;
            EXPECT_TRUE(ed.save_scene_request) << c.what;
            EXPECT_FALSE(ConsoleSaid(ed, "LevelTwo.json was not saved", c.said).empty()) << c.what;
            EXPECT_TRUE(ed.current_scene_path.empty()) << c.what;
            EXPECT_NE(IndexOf(t.mine, "Mine"), corvane::entity::max_entities) << c.what;

            // Under another name the work is saved.
            ASSERT_TRUE(ed.SaveAs(t.mine.Path("LevelTwoMine"), "LevelTwoMine")) << c.what;
            EXPECT_NE(ReadText(t.mine.Path("LevelTwoMine.json")).find("Mine"), std::string::npos) << c.what;
        }
    }

    // Another editor's Play writes the play files this one's Play wrote, or they go: this one's
    // restart while playing still plays its own scene, and its Stop gives back the scene as
    // edited, so that Save writes byte for byte what Save without the Play writes. The other
    // editor's Stop gives back its own scene.
    TEST_F(two_editors, AnotherEditorsPlayLosesNoEditOfThisOne)
    {
        std::map<std::string, std::string> without_play;
        {
            editors_on_one_folder t;
            editor::DeleteEntity(t.mine.world, IndexOf(t.mine, "Sign"));
            ASSERT_TRUE(t.ed.SaveCurrentScene());
            without_play = LevelFiles(t.mine);
        }
        struct outside_case
        {
            const char* what;
            void (*change)(editors_on_one_folder&);
            const char* said;
        };
        const outside_case cases[] = {
            {"the other editor plays LevelTwo with an entity of its own",
             [](editors_on_one_folder& t) {
                 t.other.editor->resources_root = t.mine.folder.path;
                 ASSERT_TRUE(t.other.editor->LoadFile(t.mine.Path("LevelTwo.json"), "LevelTwo.json"));
                 t.other.Named("Theirs", "Wood");
                 t.other.editor->pending = editor::play_action;
                 t.other.editor->PlayStop();
                 ASSERT_FALSE(t.other.editor->edit_mode_requested);
             },
             "written over since Play"},
            {"the play files removed", [](editors_on_one_folder& t) { fs::remove_all(t.mine.Path("temp")); }, "removed since Play"},
        };
        for (const outside_case& c : cases)
        {
            editors_on_one_folder t;
            editor::DeleteEntity(t.mine.world, IndexOf(t.mine, "Sign"));
            t.ed.pending = editor::play_action;
            t.ed.PlayStop();
            ASSERT_FALSE(t.ed.edit_mode_requested) << c.what;
            c.change(t);

            t.mine.world.scene_manager.ChangeScene({});
            EXPECT_NE(IndexOf(t.mine, "Mine"), corvane::entity::max_entities) << c.what << ": a restart plays this editor's scene";
            EXPECT_EQ(IndexOf(t.mine, "Theirs"), corvane::entity::max_entities) << c.what;
            t.mine.Named("Made while playing");
            const u32 crate = IndexOf(t.mine, "Crate");
            ASSERT_NE(crate, corvane::entity::max_entities) << c.what;
            t.mine.Find<name>(crate)->Name = "Crate, changed while playing";

            t.ed.pending = editor::stop_action;
            t.ed.PlayStop();
            ASSERT_TRUE(t.ed.edit_mode_requested) << c.what;
            EXPECT_FALSE(ConsoleSaid(t.ed, "restored as edited from this editor's own copy", c.said).empty()) << c.what;
            EXPECT_EQ(t.ed.current_scene_path, t.mine.Path("LevelTwo.json")) << c.what;
            ASSERT_TRUE(t.ed.SaveCurrentScene()) << c.what;
            EXPECT_EQ(Differing(without_play, LevelFiles(t.mine)), "") << c.what;

            if (t.other.editor->edit_mode_requested) continue;
            t.other.editor->pending = editor::stop_action;
            t.other.editor->PlayStop();
            EXPECT_NE(IndexOf(t.other, "Theirs"), corvane::entity::max_entities) << c.what;
            EXPECT_NE(IndexOf(t.other, "Sign"), corvane::entity::max_entities) << c.what;
            EXPECT_EQ(IndexOf(t.other, "Mine"), corvane::entity::max_entities) << c.what;
        }
    }

    // What this editor wrote itself, or files only the other layout holds, stop nothing: a plain
    // Save writes the scene and its table even when the texture list (which it leaves alone) was
    // edited by hand, and a scene this editor never opened is replaced when the user says so.
    TEST_F(two_editors, SavesGoOnWhereOnlyThisEditorWroteOrWhatItDoesNotWriteChanged)
    {
        ASSERT_TRUE(ed.SaveCurrentScene(true));
        ASSERT_TRUE(ed.SaveCurrentScene());

        WriteText(mine.Path("LevelTwo/LevelTwo.texture"), "{\"Designer\": \"x.dds 0\"}");
        mine.Named("Later");
        ASSERT_TRUE(ed.SaveCurrentScene());
        EXPECT_NE(ReadText(mine.Path("LevelTwo.json")).find("Later"), std::string::npos);

        other.Named("Other");
        ASSERT_TRUE(other.editor->SaveAs(mine.Path("LevelThree"), "LevelThree"));
        ASSERT_TRUE(ed.SaveAs(mine.Path("LevelThree.json"), "LevelThree.json")) << "never opened here: the user's Yes decides";
    }

    // The scene the editor runs in is opened by every start of the editor: no save writes any
    // of its files, whatever scene is open meanwhile (the world's record of the current scene
    // points at that one).
    TEST(EditorOwnScene, NoSaveWritesItsFiles)
    {
        editor_world w;
        imgui_system& ed = *w.editor;
        ASSERT_EQ(ed.own_scene.scene_file, w.Path("editor.json")) << "taken from the scene list as the editor starts";
        w.Named("a level's");
        ASSERT_TRUE(ed.SaveAs(w.Path("Level"), "Level"));
        ASSERT_TRUE(ed.LoadFile(w.Path("Level.json"), "Level.json"));
        EXPECT_FALSE(ed.SaveAs(w.Path("editor"), "editor"));
        EXPECT_FALSE(w.Exists("editor.json"));
        EXPECT_FALSE(w.Exists("editor"));

        // As the game ships it: its table and list beside the scene file.
        ed.own_scene = {"Editor", w.Path("Editor.json"), w.Path("Editor_EntityInfo.json"), w.Path("Editor.texture")};
        w.Named("editor's own");
        ASSERT_TRUE(w.world.SaveScene(w.Path("Editor.json"), w.Path("Editor_EntityInfo.json")));
        WriteText(w.Path("Editor.texture"), "{}");
        const std::string own = ReadText(w.Path("Editor.json")), own_table = ReadText(w.Path("Editor_EntityInfo.json"));
        // One refusal, said one way, whether Save As names it (with or without ".json") or a
        // Save of the scene opened from it would write it.
        const std::string refused = "Editor.json was not saved: Editor.json is a file of the scene the editor runs in (\"Editor\")";
        for (const char* typed : {"Editor", "Editor.json"})
        {
            const std::size_t said_before = ConsoleSaid(ed, refused).size();
            EXPECT_FALSE(ed.SaveAs(w.Path(typed), typed)) << typed;
            EXPECT_EQ(ConsoleSaid(ed, refused).size(), said_before + 1) << typed;
        }

        // Opened as a scene, it is still not saved over.
        ASSERT_TRUE(ed.LoadFile(w.Path("Editor.json"), "Editor.json"));
        w.Named("added");
        const std::size_t said_before = ConsoleSaid(ed, refused).size();
        EXPECT_FALSE(ed.SaveCurrentScene(true));
        EXPECT_TRUE(ed.save_scene_request);
        EXPECT_EQ(ConsoleSaid(ed, refused).size(), said_before + 1);
        EXPECT_TRUE(ReadText(w.Path("Editor.json")) == own);
        EXPECT_TRUE(ReadText(w.Path("Editor_EntityInfo.json")) == own_table);
        EXPECT_EQ(ReadText(w.Path("Editor.texture")), "{}");

        // The scene list names its files, and a name is typed: both are quoted escaped, so
        // neither can forge a line of the console.
        const std::string odd = "Edi\ntor\x1b";
        ed.own_scene = {"Editor", w.Path(odd + ".json"), w.Path(odd + "_EntityInfo.json"), w.Path(odd + ".texture")};
        EXPECT_FALSE(ed.SaveAs(w.Path(odd), odd));
        EXPECT_FALSE(w.Exists(odd + ".json"));
        EXPECT_EQ(ConsoleSaid(ed, "Edi\\ntor\\x1b.json was not saved: Edi\\ntor\\x1b.json is a file of the scene the editor runs in").size(), 1u);
        EXPECT_EQ(ConsoleSaid(ed, odd).size(), 0u);
    }
}
