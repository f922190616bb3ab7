#include "editor_session.h"
#include "console_said.h"

#include "assets/dds_builder.h"

#include "assets/asset_manager.h"
#include "assets/texture_list.h"
#include "assets/texture_manager.h"
#include "components/core.h"
#include "components/hierarchy.h"
#include "components/rendering.h"
#include "components/spatial.h"
#include "renderer/render_system.h"
#include "renderer/renderer.h"
#include "ecs/coordinator.h"
#include "editor/editor_logger.h"
#include "editor/entity_edits.h"
#include "scripting/host.h"
#include "serialization/scene_world.h"

#include <glm/glm.hpp>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <spdlog/sinks/ostream_sink.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace
{
    using namespace editor_test;
    namespace editor = corvane::editor;

    // File menu items, top to bottom.
    enum file_item { new_scene_item, open_scene_item, save_item, save_as_item, exit_item };

    const char* const levels[] = {"LevelOne", "LevelTwo", "LevelThree"};

    // Every file of the scenes folder and its bytes.
    std::map<std::string, std::string> ScenesFolder(const scratch_resources& tree)
    {
        std::map<std::string, std::string> files;
        for (const auto& entry : fs::recursive_directory_iterator(tree.resources / "scenes"))
            if (entry.is_regular_file()) files[fs::relative(entry.path(), tree.resources).string()] = FileBytes(entry.path());
        return files;
    }

    // Which of the two snapshots' files differ, or were added or removed.
    std::string Changes(const std::map<std::string, std::string>& before, const std::map<std::string, std::string>& after)
    {
        std::string changed;
        for (const auto& [file, bytes] : after)
        {
            const auto found = before.find(file);
            if (found == before.end())
                changed += " added " + file;
            else if (found->second != bytes)
                changed += " changed " + file + " (" + std::to_string(found->second.size()) + " -> " + std::to_string(bytes.size()) + " bytes)";
        }
        for (const auto& [file, bytes] : before)
            if (!after.contains(file)) changed += " removed " + file;
        return changed;
    }

    // The files of the two snapshots that differ, were added or were removed.
    std::set<std::string> ChangedFiles(const std::map<std::string, std::string>& before, const std::map<std::string, std::string>& after)
    {
        std::set<std::string> changed;
        for (const auto& [file, bytes] : after)
            if (const auto found = before.find(file); found == before.end() || found->second != bytes) changed.insert(file);
        for (const auto& [file, bytes] : before)
            if (!after.contains(file)) changed.insert(file);
        return changed;
    }

    // The warnings and errors the engine's loggers write while it lives.
    class engine_log_capture
    {
    public:
        engine_log_capture()
            : sink(std::make_shared<spdlog::sinks::ostream_sink_mt>(text))
        {
            sink->set_pattern("%l: %v");
            sink->set_level(spdlog::level::warn);
            for (const std::shared_ptr<spdlog::logger>& logger : {spdlog::get("Engine"), spdlog::default_logger()})
                if (logger && std::find(loggers.begin(), loggers.end(), logger) == loggers.end())
                {
                    logger->sinks().push_back(sink);
                    loggers.push_back(logger);
                }
        }
        ~engine_log_capture()
        {
            for (const auto& logger : loggers) std::erase(logger->sinks(), sink);
        }
        engine_log_capture(const engine_log_capture&) = delete;
        engine_log_capture& operator=(const engine_log_capture&) = delete;

        std::string Text() const { return text.str(); }

    private:
        std::ostringstream text;
        std::shared_ptr<spdlog::sinks::ostream_sink_mt> sink;
        std::vector<std::shared_ptr<spdlog::logger>> loggers;
    };

    // The global index of the first entity of that name; max_entities when there is none.
    u32 IndexOf(const corvane::coordinator::instance& world, const std::string& wanted)
    {
        for (const auto& archetype : world.archetype_manager.Archetypes())
        {
            const auto& pool = archetype->Pool(0);
            for (u32 row = 0; row < pool.RowCount(); ++row)
                if (const name* label = pool.FindComponent<name>(row); label && label->Name == wanted) return pool.EntityAt(row).GlobalIndex;
        }
        return corvane::entity::max_entities;
    }

    template <typename T>
    T* Named(const std::string& wanted)
    {
        return editor_session::game->ComponentOf<T>(wanted);
    }

    TEST_F(editor_session, OpeningALevelAndSavingItWithoutAnEditChangesNoByte)
    {
        for (const std::string level : levels)
        {
            const auto before = ScenesFolder(*tree);
            ASSERT_TRUE(OpenThroughTheAssetBrowser(level + ".json"));
            FileMenu(save_item);
            EXPECT_FALSE(ed->save_scene_request) << "the level's files are known: Save writes them in place";
            EXPECT_EQ(Changes(before, ScenesFolder(*tree)), "") << level;
        }
    }

    // What the game shows is what the editor shows: every texture a mesh of the level names is
    // loaded, and nothing (the screen wipe among them) covers the view in plain white.
    TEST_F(editor_session, ALevelOpensWithItsTexturesAndNoWhiteCover)
    {
        for (const std::string level : levels)
        {
            ASSERT_TRUE(OpenThroughTheAssetBrowser(level + ".json"));
            const corvane::asset_manager& assets = corvane::asset_manager::GetInstance();
            std::vector<std::string> missing;
            for (const auto& archetype : game->world->archetype_manager.Archetypes())
            {
                const auto& pool = archetype->Pool(0);
                const mesh* looks = pool.Column<mesh>();
                if (!looks || pool.FindColumn(::prefab::typedef_v.guid) >= 0) continue;
                for (u32 row = 0; row < pool.RowCount(); ++row)
                    if (!looks[row].Texture.empty() && !assets.textures.contains(looks[row].Texture)) missing.push_back(looks[row].Texture);
            }
            EXPECT_EQ(missing, std::vector<std::string>{}) << level;

            EXPECT_LT(WhiteShareOfTheView("editor_" + level + ".png"), 0.05) << level;
        }
    }

    // Answering anything but Yes leaves the offered level alone, and the scene being edited stays
    // the current one: No saves that scene's own files, and a later Save writes them too, never
    // the declined level's.
    TEST_F(editor_session, DecliningALevelOfferedByTheAssetBrowserLeavesItAlone)
    {
        // A scene of the designer's own, saved under a new name.
        FileMenu(new_scene_item);
        ASSERT_TRUE(Answer("Yes"));
        ASSERT_TRUE(ed->SaveAs((tree->resources / "scenes" / "SceneA").string(), "SceneA"));

        for (const std::string answer : {"No", "Cancel"})
        {
            const auto before = ScenesFolder(*tree);
            ASSERT_TRUE(ShowScenesFolder());
            ASSERT_TRUE(FilterFiles("LevelTwo.json"));
            ASSERT_TRUE(BrowseTo("\uF1C9 LevelTwo.json", true));
            ASSERT_TRUE(Asking());
            ASSERT_TRUE(Answer(answer));
            EXPECT_FALSE(Asking()) << answer;
            EXPECT_EQ(ed->current_scene_name, "SceneA.json") << answer;
            EXPECT_FALSE(Shown(imgui_system::save_scene_label)) << answer << ": SceneA's files are known, no name is asked for";
            const std::string changes = Changes(before, ScenesFolder(*tree));
            EXPECT_EQ(changes.find("LevelTwo"), std::string::npos) << answer << ":" << changes;
            if (answer == "Cancel") EXPECT_EQ(changes, "");
            FileMenu(save_item);
            EXPECT_EQ(FileBytes(tree->Scene("LevelTwo.json")), before.at("scenes/LevelTwo.json")) << answer;
        }
        fs::remove(tree->Scene("SceneA.json"));
        fs::remove_all(tree->Scene("SceneA"));
    }

    // No saves the level being edited where it came from and goes on editing it; the new scene
    // asked for is dropped.
    TEST_F(editor_session, NoSavesTheOpenLevelInPlaceAndKeepsEditingIt)
    {
        ASSERT_TRUE(OpenThroughTheAssetBrowser("LevelOne.json"));
        transform* crate = Named<transform>("Crate 1");
        ASSERT_NE(crate, nullptr);
        crate->Position.x += 2.5f;
        const corvane::Vector3f moved = crate->Position;
        const auto before = ScenesFolder(*tree);

        FileMenu(new_scene_item);
        ASSERT_TRUE(Asking());
        ASSERT_TRUE(Answer("No"));
        Frames(2);
        EXPECT_FALSE(Asking());
        EXPECT_FALSE(Shown(imgui_system::save_scene_label)) << "the level's files are known: no name is asked for";
        EXPECT_EQ(ed->current_scene_name, "LevelOne.json");
        EXPECT_TRUE(fs::equivalent(ed->current_scene_path, tree->Scene("LevelOne.json"))) << ed->current_scene_path;
        ASSERT_NE(Named<transform>("Crate 1"), nullptr) << "the world is still the level";
        EXPECT_EQ(Named<transform>("Crate 1")->Position.x, moved.x);
        const std::string changes = Changes(before, ScenesFolder(*tree));
        EXPECT_NE(changes.find("changed scenes/LevelOne.json"), std::string::npos) << changes;
        // Only the move changed: the table and the texture list are written again as they were.
        int files_touched = 0;
        for (const char* kind : {" changed ", " added ", " removed "})
            for (auto at = changes.find(kind); at != std::string::npos; at = changes.find(kind, at + 1)) ++files_touched;
        EXPECT_EQ(files_touched, 1) << changes;

        // What was saved is what opens.
        ASSERT_TRUE(OpenThroughTheAssetBrowser("LevelOne.json"));
        const transform* reopened = Named<transform>("Crate 1");
        ASSERT_NE(reopened, nullptr);
        EXPECT_TRUE(reopened->Position.x == moved.x && reopened->Position.y == moved.y && reopened->Position.z == moved.z);
        RestoreLevel("LevelOne");
    }

    TEST_F(editor_session, NoWithoutTheScenesFilesAsksForAName)
    {
        FileMenu(new_scene_item);
        ASSERT_TRUE(Answer("Yes"));
        ASSERT_TRUE(ed->current_scene_path.empty());
        const auto before = ScenesFolder(*tree);

        FileMenu(exit_item);
        ASSERT_TRUE(Answer("No"));
        Frames(2);
        EXPECT_TRUE(game->world->running);
        ASSERT_TRUE(Shown(imgui_system::save_scene_label));
        ASSERT_TRUE(CancelSaveSceneAs());
        EXPECT_EQ(Changes(before, ScenesFolder(*tree)), "");
    }

    // The window's close button in the editor asks as File > Exit does: Cancel and No go on
    // editing (No after saving the level in place), Yes ends.
    TEST_F(editor_session, TheWindowsCloseButtonAsksFirst)
    {
        ASSERT_TRUE(OpenThroughTheAssetBrowser("LevelOne.json"));
        transform* crate = Named<transform>("Crate 2");
        ASSERT_NE(crate, nullptr);
        crate->Position.y += 1.5f;
        const std::string saved = FileBytes(tree->Scene("LevelOne.json"));

        CloseTheWindow();
        ASSERT_TRUE(Asking()) << "the close button asks before anything is lost";
        EXPECT_EQ(ed->pending, editor::exit_action);
        EXPECT_TRUE(game->world->running);
        ASSERT_TRUE(Answer("Cancel"));
        EXPECT_FALSE(Asking());
        EXPECT_TRUE(game->world->running);
        EXPECT_EQ(FileBytes(tree->Scene("LevelOne.json")), saved);

        CloseTheWindow();
        ASSERT_TRUE(Asking());
        ASSERT_TRUE(Answer("No"));
        Frames(2);
        EXPECT_FALSE(Asking());
        EXPECT_TRUE(game->world->running) << "No saves and goes on editing";
        EXPECT_NE(FileBytes(tree->Scene("LevelOne.json")), saved);
        EXPECT_EQ(ed->current_scene_name, "LevelOne.json");

        CloseTheWindow();
        ASSERT_TRUE(Asking());
        ASSERT_TRUE(Answer("Yes"));
        EXPECT_FALSE(game->world->running) << "Yes ends the program";
        // The other tests share this program.
        game->world->running = true;
        RestoreLevel("LevelOne");
    }

    // A close while the level plays ends as a close in edit mode does: play stops (the level
    // back as edited, the pointer free), then the question. Cancel goes on editing; Yes ends.
    TEST_F(editor_session, TheCloseButtonWhilePlayingStopsPlayThenAsks)
    {
        ASSERT_TRUE(OpenThroughTheAssetBrowser("LevelOne.json"));
        GLFWwindow* window = game->windows->window;
        const corvane::Vector3f start = Named<transform>("Moving Platform")->Position;
        auto play = [&] {
            ed->pending = editor::play_action;
            game->world->frame_clock.fixed_step = 1.0f / 30.0f;
            Frames(30);
            game->world->frame_clock.fixed_step.reset();
        };
        play();
        ASSERT_FALSE(ed->edit_mode_requested);
        ASSERT_EQ(glfwGetInputMode(window, GLFW_CURSOR), GLFW_CURSOR_DISABLED) << "the game holds the pointer while it plays";

        CloseTheWindow();
        ASSERT_TRUE(Asking());
        EXPECT_TRUE(ed->edit_mode_requested) << "play stops before the question";
        const corvane::Vector3f back = Named<transform>("Moving Platform")->Position;
        EXPECT_TRUE(back.x == start.x && back.y == start.y && back.z == start.z) << "the level is back as edited";
        EXPECT_EQ(glfwGetInputMode(window, GLFW_CURSOR), GLFW_CURSOR_NORMAL) << "the pointer is free while the question shows";
        ASSERT_TRUE(Answer("Cancel"));
        Frames(1);
        EXPECT_FALSE(Asking());
        EXPECT_TRUE(ed->edit_mode_requested) << "Cancel goes on editing";
        EXPECT_TRUE(game->world->running);

        // Another question while playing (New Scene's) is asked as play goes on: a tap of
        // Escape then stops play but keeps the question and its action.
        play();
        ASSERT_FALSE(ed->edit_mode_requested);
        FileMenu(new_scene_item);
        ASSERT_TRUE(Asking());
        EXPECT_FALSE(ed->edit_mode_requested);
        TapEscape();
        EXPECT_TRUE(ed->edit_mode_requested) << "Escape tapped stops play in the next frame";
        ASSERT_TRUE(Asking()) << "the question is still there";
        EXPECT_EQ(ed->pending, editor::new_scene_action);
        ASSERT_TRUE(Answer("Cancel"));

        play();
        ASSERT_FALSE(ed->edit_mode_requested);
        CloseTheWindow();
        ASSERT_TRUE(Asking());
        EXPECT_EQ(ed->pending, editor::exit_action);
        ASSERT_TRUE(Answer("Yes"));
        EXPECT_FALSE(game->world->running) << "Yes ends the program";
        // The other tests share this program.
        game->world->running = true;
    }

    // Prefabs > Load, a scene file chosen: refused. Then File > Open Scene on a level opens it.
    TEST_F(editor_session, ARefusedPrefabLoadLeavesTheEditorReadyToOpenALevel)
    {
        ed->dialog.current_path = (tree->resources / "scenes").string() + "/";
        ed->dialog.ParsePathTokens(ed->dialog.current_path);

        const ImGuiWindow* prefabs = probe::Window("Prefabs");
        ASSERT_NE(prefabs, nullptr);
        const float menu_row = prefabs->TitleBarHeight() + prefabs->MenuBarHeight() / 2.0f;
        const ImVec2 load =
            Locate("Prefabs", [](const ImGuiWindow* window) { return probe::WidgetId(window, {"##menubar"}, "\uF07C"); }, menu_row, probe::scan::along_row);
        ASSERT_GE(load.x, 0.0f) << "no load item in the Prefabs panel's menu";
        ClickAt(load);
        Frames(2);
        ASSERT_TRUE(Shown(imgui_system::open_scene_label));
        TypeInTheFileDialog("LevelOne.json");
        EXPECT_FALSE(ed->prefab_load) << "the refusal ends the prefab load";

        FileMenu(open_scene_item);
        ASSERT_TRUE(Answer("Yes"));
        Frames(2);
        ASSERT_TRUE(Shown(imgui_system::open_scene_label));
        TypeInTheFileDialog("LevelOne.json");
        EXPECT_EQ(ed->current_scene_name, "LevelOne.json");
        EXPECT_NE(Named<transform>("Crate 1"), nullptr);
    }

    // The editor camera starts at (0, 0, 1) looking along -Z, on the top of LevelOne's ground.
    TEST_F(editor_session, AClickOnTheSkySelectsNothingAndOnACrateTheCrate)
    {
        ASSERT_TRUE(OpenThroughTheAssetBrowser("LevelOne.json"));
        ed->ClearSelection();
        const free_camera& camera = *ed->editor_camera;
        ASSERT_EQ(camera.eye, glm::vec3(0.0f, 0.0f, 1.0f));
        const EditorViewport* viewport = ed->FindPanel<EditorViewport>();
        ASSERT_NE(viewport, nullptr);
        auto on_screen = [&](glm::vec2 ndc) {
            return ImVec2(viewport->scene_min.x + (ndc.x + 1.0f) / 2.0f * (viewport->scene_max.x - viewport->scene_min.x),
                          viewport->scene_min.y + (1.0f - ndc.y) / 2.0f * (viewport->scene_max.y - viewport->scene_min.y));
        };

        // Up and to the left nothing stands between the camera and the sky.
        ClickAt(on_screen({-0.9f, 0.9f}));
        EXPECT_EQ(ed->selected_archetype, nullptr) << "selected " << ed->selected_entity;

        const transform* crate = Named<transform>("Crate 1");
        ASSERT_NE(crate, nullptr);
        const glm::vec4 clip = camera.projection * camera.view * glm::vec4(crate->Position.x, crate->Position.y, crate->Position.z, 1.0f);
        ClickAt(on_screen(glm::vec2(clip) / clip.w));
        ASSERT_NE(ed->selected_archetype, nullptr);
        const name* picked = ed->selected_archetype->FindComponent<name>({0, ed->selected_row});
        ASSERT_NE(picked, nullptr);
        EXPECT_EQ(picked->Name, "Crate 1");
    }

    // Play runs the level's C# scripts (the moving platform travels), Stop puts the scene back as
    // it was; the toolbar's hot reload rebuilds the scripts, and the next Play runs them.
    TEST_F(editor_session, PlayRunsTheLevelsScriptsStopRestoresAndHotReloadReloads)
    {
        ASSERT_TRUE(OpenThroughTheAssetBrowser("LevelOne.json"));
        corvane::mono::host& scripts = corvane::mono::host::GetInstance();
        ASSERT_TRUE(scripts.IsRunning()) << "the C# runtime did not start in the editor";
        const corvane::Vector3f start = Named<transform>("Moving Platform")->Position;

        const ImGuiWindow* toolbar = probe::Window(EditorViewport::toolbar_title);
        ASSERT_NE(toolbar, nullptr);
        const float button_row = ImGui::GetStyle().WindowPadding.y + ImGui::GetFrameHeight() / 2.0f;
        auto press_toolbar = [&](const char* glyph) {
            const ImVec2 at = Locate(
                EditorViewport::toolbar_title, [glyph](const ImGuiWindow* window) { return probe::WidgetId(window, {}, glyph); }, button_row,
                probe::scan::along_row);
            if (at.x < 0.0f) return false;
            ClickAt(at);
            return true;
        };

        auto play_and_watch = [&]() {
            if (!press_toolbar("\uF04B")) return std::string("no play button");
            game->world->frame_clock.fixed_step = 1.0f / 30.0f;
            Frames(60);
            game->world->frame_clock.fixed_step.reset();
            if (ed->edit_mode_requested || game->world->paused) return std::string("the scene is not playing");
            const corvane::Vector3f now = Named<transform>("Moving Platform")->Position;
            const float moved = std::abs(now.x - start.x) + std::abs(now.y - start.y) + std::abs(now.z - start.z);
            if (moved < 0.1f) return "the moving platform did not move (" + std::to_string(moved) + ")";
            if (!press_toolbar("\uF04D")) return std::string("no stop button");
            return std::string();
        };

        EXPECT_EQ(play_and_watch(), "");
        EXPECT_TRUE(ed->edit_mode_requested);
        const corvane::Vector3f back = Named<transform>("Moving Platform")->Position;
        EXPECT_TRUE(back.x == start.x && back.y == start.y && back.z == start.z) << "Stop puts the platform back";

        const u32 reloads = scripts.ReloadCount();
        ASSERT_TRUE(press_toolbar("\uF079"));
        EXPECT_EQ(scripts.ReloadCount(), reloads + 1) << "the toolbar's hot reload did not reload the scripts";
        EXPECT_EQ(play_and_watch(), "") << "after the reload";
    }

    // What the game did while playing (the platform on its way, scripts' changes) never reaches
    // the level's files: a save while playing stops play and writes the scene as edited.
    TEST_F(editor_session, SavingWhilePlayingWritesTheSceneAsEdited)
    {
        ASSERT_TRUE(OpenThroughTheAssetBrowser("LevelOne.json"));
        const corvane::Vector3f start = Named<transform>("Moving Platform")->Position;
        const auto before = ScenesFolder(*tree);

        ed->pending = editor::play_action;
        game->world->frame_clock.fixed_step = 1.0f / 30.0f;
        Frames(60);
        game->world->frame_clock.fixed_step.reset();
        ASSERT_FALSE(ed->edit_mode_requested);
        const corvane::Vector3f played = Named<transform>("Moving Platform")->Position;
        ASSERT_GT(std::abs(played.x - start.x) + std::abs(played.y - start.y) + std::abs(played.z - start.z), 0.1f) << "the level did not play";

        FileMenu(save_item);
        Frames(2);
        EXPECT_TRUE(ed->edit_mode_requested) << "play stops for the save";
        EXPECT_EQ(Changes(before, ScenesFolder(*tree)), "") << "the level's files took the played state";
        const corvane::Vector3f back = Named<transform>("Moving Platform")->Position;
        EXPECT_TRUE(back.x == start.x && back.y == start.y && back.z == start.z);
        RestoreLevel("LevelOne");
    }
}

namespace
{
    using namespace editor_test;
    namespace editor = corvane::editor;

    // Save Scene As in the editor, with the game's scene list and loader as the judge.
    struct save_as_session : editor_session
    {
        // The file dialog opens next on the scenes folder.
        void DialogOnTheScenesFolder()
        {
            ed->dialog.current_path = (tree->resources / "scenes").string() + "/";
            ed->dialog.ParsePathTokens(ed->dialog.current_path);
        }

        // File > Save Scene As in the scenes folder: the name typed, Enter, and Yes when the
        // dialog asks whether to replace the file. The dialog may stay open, refusing the name.
        ::testing::AssertionResult TypeInSaveSceneAs(const std::string& typed)
        {
            DialogOnTheScenesFolder();
            FileMenu(save_as_item);
            Frames(2);
            if (!Shown(imgui_system::save_scene_label)) return ::testing::AssertionFailure() << "no Save Scene As dialog";
            TypeInTheFileDialog(typed);
            if (Shown("Replace File?"))
                if (auto yes = ClickPopupButton("Replace File?", "Yes"); !yes) return yes;
            Frames(2);
            return ::testing::AssertionSuccess();
        }

        ::testing::AssertionResult SaveSceneAs(const std::string& typed)
        {
            if (auto typed_in = TypeInSaveSceneAs(typed); !typed_in) return typed_in;
            if (Shown(imgui_system::save_scene_label))
                return ::testing::AssertionFailure() << "the dialog stayed open: " << ed->dialog.error_message;
            return ::testing::AssertionSuccess();
        }

        // File > Open Scene, Yes, and the name typed in the scenes folder.
        ::testing::AssertionResult OpenSceneThroughTheMenu(const std::string& typed)
        {
            DialogOnTheScenesFolder();
            FileMenu(open_scene_item);
            if (auto answered = Answer("Yes"); !answered) return answered;
            Frames(2);
            if (!Shown(imgui_system::open_scene_label)) return ::testing::AssertionFailure() << "no Open Scene dialog";
            TypeInTheFileDialog(typed);
            Frames(2);
            return ::testing::AssertionSuccess();
        }

        // The level as the game loads it: its scene list entry, loaded into a world of its own.
        struct game_load
        {
            corvane::scene::load_outcome outcome = corvane::scene::load_outcome::refused;
            std::string log;
            std::unique_ptr<serial_test::scene_world> world = std::make_unique<serial_test::scene_world>();
        };

        static game_load LoadAsTheGameDoes(const std::string& level)
        {
            game_load load;
            const auto& scenes = game->world->scene_manager.scenes;
            const auto entry = std::find_if(scenes.begin(), scenes.end(), [&](const auto& scene) { return scene.name == level; });
            if (entry == scenes.end()) return load;
            engine_log_capture log;
            load.outcome = entry->Load(load.world->world);
            load.log = log.Text();
            return load;
        }
    };

    // Over a shipped level, Save As writes the level's own files, where the scene list names
    // them, as one save: the game then loads it without a word and holds the world saved, no
    // other file changes, and the next plain Save writes those same files.
    TEST_F(save_as_session, SaveAsOverALevelKeepsItALevelTheGameLoads)
    {
        struct save_as_case
        {
            const char* target;
            const char* deleted; // an entity deleted before the save, or none
        };
        for (const save_as_case c : {save_as_case{"LevelTwo", nullptr}, save_as_case{"LevelOne", "Crate 1"}})
        {
            const std::string level = c.target;
            ASSERT_TRUE(OpenThroughTheAssetBrowser("LevelOne.json"));
            if (c.deleted)
            {
                const u32 deleted = IndexOf(*game->world, c.deleted);
                ASSERT_NE(deleted, corvane::entity::max_entities);
                editor::DeleteEntity(*game->world, deleted);
                ASSERT_EQ(Named<name>(c.deleted), nullptr);
            }
            const auto before = ScenesFolder(*tree);
            ASSERT_TRUE(SaveSceneAs(level)) << level;

            const std::set<std::string> level_files = {"scenes/" + level + ".json", "scenes/" + level + "_EntityInfo.json",
                                                       "scenes/" + level + ".texture"};
            const std::set<std::string> changed = ChangedFiles(before, ScenesFolder(*tree));
            EXPECT_TRUE(std::includes(level_files.begin(), level_files.end(), changed.begin(), changed.end())) << level << ":" << Changes(before, ScenesFolder(*tree));
            EXPECT_TRUE(changed.contains("scenes/" + level + ".json") && changed.contains("scenes/" + level + "_EntityInfo.json")) << level;
            EXPECT_FALSE(fs::exists(tree->Scene(level))) << level << ": no folder of the editor's layout";
            EXPECT_EQ(FileBytes(tree->Scene(level + ".texture")), ed->SceneTextureListText()) << level;
            EXPECT_TRUE(fs::equivalent(ed->current_scene_path, tree->Scene(level + ".json"))) << ed->current_scene_path;
            EXPECT_TRUE(fs::equivalent(ed->current_entity_info_path, tree->Scene(level + "_EntityInfo.json"))) << ed->current_entity_info_path;
            EXPECT_TRUE(fs::equivalent(ed->current_texture_list_path, tree->Scene(level + ".texture"))) << ed->current_texture_list_path;

            {
                const game_load loaded = LoadAsTheGameDoes(level);
                EXPECT_EQ(loaded.outcome, corvane::scene::load_outcome::loaded) << level;
                EXPECT_EQ(loaded.log, "") << level;
                EXPECT_EQ(serial_test::WorldDifference(*game->world, loaded.world->world), "") << level;
            }

            // The next plain Save writes the same files.
            transform* crate = Named<transform>("Crate 2");
            ASSERT_NE(crate, nullptr);
            crate->Position.x += 1.25f;
            const auto saved = ScenesFolder(*tree);
            FileMenu(save_item);
            EXPECT_FALSE(ed->save_scene_request);
            const std::set<std::string> resaved = ChangedFiles(saved, ScenesFolder(*tree));
            EXPECT_TRUE(resaved.contains("scenes/" + level + ".json")) << level << ":" << Changes(saved, ScenesFolder(*tree));
            EXPECT_TRUE(std::includes(level_files.begin(), level_files.end(), resaved.begin(), resaved.end())) << level;
            {
                const game_load loaded = LoadAsTheGameDoes(level);
                EXPECT_EQ(loaded.log, "") << level;
                EXPECT_EQ(serial_test::WorldDifference(*game->world, loaded.world->world), "") << level;
            }
            RestoreLevel(level);
        }
    }

    // A level whose name also has a folder of the editor's layout (left by an earlier Save As):
    // the files the game reads are the ones opened and saved, the folder's copies stay as they
    // were, and the editor says which files it read and wrote.
    TEST_F(save_as_session, WithBothLayoutsTheFilesTheGameReadsWinAndTheEditorSaysSo)
    {
        const fs::path copies = tree->Scene("LevelThree");
        fs::create_directories(copies);
        fs::copy_file(tree->Scene("LevelOne_EntityInfo.json"), copies / "LevelThree_EntityInfo.json");
        fs::copy_file(tree->Scene("LevelOne.texture"), copies / "LevelThree.texture");
        const std::string copied_table = FileBytes(copies / "LevelThree_EntityInfo.json");

        ASSERT_TRUE(OpenThroughTheAssetBrowser("LevelThree.json"));
        EXPECT_TRUE(fs::equivalent(ed->current_entity_info_path, tree->Scene("LevelThree_EntityInfo.json"))) << ed->current_entity_info_path;
        EXPECT_FALSE(ConsoleSaid(*ed, "LevelThree/LevelThree_EntityInfo.json").empty()) << "the editor says which copy it did not read";
        EXPECT_EQ(serial_test::WorldDifference(*game->world, LoadAsTheGameDoes("LevelThree").world->world), "");

        transform* crate = Named<transform>("Crate 1");
        ASSERT_NE(crate, nullptr);
        crate->Position.z += 0.75f;
        const std::size_t said_before = ConsoleSaid(*ed, "saved as").size();
        ASSERT_TRUE(SaveSceneAs("LevelThree"));
        EXPECT_EQ(FileBytes(copies / "LevelThree_EntityInfo.json"), copied_table);
        const std::vector<std::string> said = ConsoleSaid(*ed, "saved as");
        ASSERT_EQ(said.size(), said_before + 1);
        EXPECT_NE(said.back().find("LevelThree_EntityInfo.json"), std::string::npos) << said.back();
        EXPECT_NE(said.back().find("LevelThree/LevelThree.texture"), std::string::npos) << said.back();

        const game_load loaded = LoadAsTheGameDoes("LevelThree");
        EXPECT_EQ(loaded.outcome, corvane::scene::load_outcome::loaded);
        EXPECT_EQ(loaded.log, "");
        EXPECT_EQ(serial_test::WorldDifference(*game->world, loaded.world->world), "");
        fs::remove_all(copies);
        RestoreLevel("LevelThree");
    }

    // A designer's backup copy beside a level stops no Save As over the level, made from another
    // level or over itself, and stays as it was.
    TEST_F(save_as_session, ABackupCopyBesideALevelStopsNoSaveOverIt)
    {
        for (const std::string level : {"LevelTwo", "LevelOne"})
        {
            const fs::path copy = tree->Scene(level + ".json.bak");
            fs::copy_file(tree->Scene(level + ".json"), copy);
            const std::string copied = FileBytes(copy);
            ASSERT_TRUE(OpenThroughTheAssetBrowser("LevelOne.json")) << level;
            ASSERT_TRUE(SaveSceneAs(level)) << level;
            EXPECT_TRUE(fs::equivalent(ed->current_scene_path, tree->Scene(level + ".json"))) << ed->current_scene_path;
            EXPECT_EQ(FileBytes(copy), copied) << level;
            const game_load loaded = LoadAsTheGameDoes(level);
            EXPECT_EQ(loaded.outcome, corvane::scene::load_outcome::loaded) << level;
            EXPECT_EQ(loaded.log, "") << level;
            EXPECT_EQ(serial_test::WorldDifference(*game->world, loaded.world->world), "") << level;
            fs::remove(copy);
            RestoreLevel(level);
        }
    }

    std::set<std::string> TextureNames(const fs::path& list)
    {
        std::set<std::string> names;
        for (const auto& entry : corvane::assets::ParseTextureList(FileBytes(list), list.string())) names.insert(entry.name);
        return names;
    }

    // A Save As under a mistyped name whose files are then deleted outside the editor: the next
    // Save As still writes every texture of the list the level was opened with (its hover
    // pictures and the textures its scripts swap in, which no mesh shows), and keeps those of
    // the list it replaces.
    TEST_F(save_as_session, SaveAsKeepsTheTextureListTheLevelWasOpenedWith)
    {
        ASSERT_TRUE(OpenThroughTheAssetBrowser("LevelThree.json"));
        std::set<std::string> expected = TextureNames(tree->Scene("LevelThree.texture"));
        const std::set<std::string> replaced = TextureNames(tree->Scene("LevelOne.texture"));
        expected.insert(replaced.begin(), replaced.end());
        ASSERT_TRUE(SaveSceneAs("Scratch2"));
        fs::remove(tree->Scene("Scratch2.json"));
        fs::remove_all(tree->Scene("Scratch2"));
        ASSERT_TRUE(SaveSceneAs("LevelOne"));
        EXPECT_EQ(TextureNames(tree->Scene("LevelOne.texture")), expected);
        RestoreLevel("LevelOne");
    }

    // A scene's entity table and texture list are named after what comes before the first
    // ".json" of its name: a backup of a level opened as a scene would save the level's table.
    // Only a name that ends in ".json", and holds it nowhere else, opens as a scene or is taken
    // by Save As; any other is refused by name in the console, and another scene's own files are
    // named for what they are. No file changes.
    TEST_F(save_as_session, OnlyANameEndingInJsonOpensOrIsSavedAsAScene)
    {
        struct name_case
        {
            const char* name;
            bool opened;   // tried through Open Scene (a copy of LevelTwo under the name), else Save As
            const char* said;
        };
        const name_case cases[] = {
            {"LevelTwo.json.bak", true, "rename it to end in .json"},
            {"LevelTwo.json~", true, "rename it to end in .json"},
            {"LevelTwo.json.json", true, "rename it to end in .json"},
            // It holds ".json", so it gains nothing: the name refused is the one typed.
            {"LevelTwo.json.bak", false, "Cannot save as LevelTwo.json.bak: a scene is saved only under a name that ends in .json"},
            // The name gains ".json"; the file where its folder would go is named for what it is.
            {"LevelTwo.texture", false, "LevelTwo.texture is a file where the scene's folder would go (it is the texture list of the scene LevelTwo.json)"},
            {"LevelTwo_EntityInfo", false, "the name is taken by the entity table of the scene LevelTwo.json"},
        };
        ASSERT_TRUE(OpenThroughTheAssetBrowser("LevelOne.json"));
        for (const name_case& c : cases)
        {
            const fs::path copy = tree->Scene(c.name);
            if (c.opened) fs::copy_file(tree->Scene("LevelTwo.json"), copy);
            const auto before = ScenesFolder(*tree);
            const std::size_t said_before = ConsoleSaid(*ed, c.said).size();
            if (c.opened)
            {
                ASSERT_TRUE(OpenSceneThroughTheMenu(c.name)) << c.name;
            }
            else
            {
                ASSERT_TRUE(TypeInSaveSceneAs(c.name)) << c.name;
                EXPECT_TRUE(Shown("Cannot Save Here!")) << c.name;
                EXPECT_NE(ed->dialog.error_message.find(c.said), std::string::npos) << c.name << ": " << ed->dialog.error_message;
                ASSERT_TRUE(ClickPopupButton("Cannot Save Here!", "OK")) << c.name;
                ASSERT_TRUE(CancelSaveSceneAs()) << c.name;
            }
            EXPECT_EQ(ConsoleSaid(*ed, c.said).size(), said_before + 1) << c.name;
            EXPECT_EQ(ed->current_scene_name, "LevelOne.json") << c.name;
            FileMenu(save_item);
            EXPECT_EQ(Changes(before, ScenesFolder(*tree)), "") << c.name;
            if (c.opened) fs::remove(copy);
        }
    }

    // Play's files are anyone's: another editor's Play writes the same two, and they can be
    // removed. Stop then shows no other level and no played state but the level as edited,
    // from the editor's own copy, and says so; Save writes byte for byte what Save without the
    // Play writes.
    TEST_F(save_as_session, StopWithPlayFilesThatAreNotItsOwnGivesBackTheLevelAsEdited)
    {
        auto open_and_delete = [&]() {
            if (!OpenThroughTheAssetBrowser("LevelOne.json")) return false;
            const u32 deleted = IndexOf(*game->world, "Crate 1");
            if (deleted == corvane::entity::max_entities) return false;
            editor::DeleteEntity(*game->world, deleted);
            return true;
        };
        ASSERT_TRUE(open_and_delete());
        FileMenu(save_item);
        Frames(2);
        const auto without_play = ScenesFolder(*tree);
        RestoreLevel("LevelOne");

        struct outside_case
        {
            const char* what;
            void (*change)(const scratch_resources&);
            const char* said;
        };
        const outside_case cases[] = {
            {"another editor played LevelTwo",
             [](const scratch_resources& t) {
                 fs::copy_file(t.Scene("LevelTwo.json"), t.resources / "temp" / "TempScene.json", fs::copy_options::overwrite_existing);
                 fs::copy_file(t.Scene("LevelTwo_EntityInfo.json"), t.resources / "temp" / "TempEntityInfo.json", fs::copy_options::overwrite_existing);
             },
             "written over since Play"},
            {"the play files removed", [](const scratch_resources& t) { fs::remove_all(t.resources / "temp"); }, "removed since Play"},
        };
        for (const outside_case& c : cases)
        {
            ASSERT_TRUE(open_and_delete()) << c.what;
            const corvane::Vector3f start = Named<transform>("Moving Platform")->Position;
            ed->pending = editor::play_action;
            game->world->frame_clock.fixed_step = 1.0f / 30.0f;
            Frames(60);
            game->world->frame_clock.fixed_step.reset();
            ASSERT_FALSE(ed->edit_mode_requested) << c.what;
            const corvane::Vector3f played = Named<transform>("Moving Platform")->Position;
            ASSERT_GT(std::abs(played.x - start.x) + std::abs(played.y - start.y) + std::abs(played.z - start.z), 0.1f) << c.what << ": the level did not play";

            c.change(*tree);
            HoldEscape();
            ASSERT_TRUE(ed->edit_mode_requested) << c.what << ": Escape stops play";
            const std::vector<std::string> said = ConsoleSaid(*ed, "restored as edited from this editor's own copy");
            ASSERT_FALSE(said.empty()) << c.what;
            EXPECT_NE(said.back().find(c.said), std::string::npos) << c.what << ": " << said.back();
            EXPECT_EQ(Named<name>("Train Platform 1"), nullptr) << c.what << ": LevelTwo is not shown";
            EXPECT_EQ(Named<name>("Crate 1"), nullptr) << c.what << ": the deletion stands";
            const corvane::Vector3f back = Named<transform>("Moving Platform")->Position;
            EXPECT_TRUE(back.x == start.x && back.y == start.y && back.z == start.z) << c.what << ": the platform is back";

            FileMenu(save_item);
            Frames(2);
            EXPECT_FALSE(Shown(imgui_system::save_scene_label)) << c.what;
            EXPECT_EQ(Changes(without_play, ScenesFolder(*tree)), "") << c.what;
            RestoreLevel("LevelOne");
        }
    }

    // A bare copy of a level's scene file (without its table and texture list) opens only in
    // part, and says that it has no texture list of its own; its Save asks for a name, saying
    // why. Saved over the level, the level's list keeps every entry it had, and the console says
    // so: the game loads the level with them.
    TEST_F(save_as_session, ABareCopySavedOverALevelKeepsTheLevelsTextureList)
    {
        fs::copy_file(tree->Scene("LevelTwo.json"), tree->Scene("LevelTwo.orig.json"));
        const std::set<std::string> listed = TextureNames(tree->Scene("LevelTwo.texture"));
        ASSERT_TRUE(OpenSceneThroughTheMenu("LevelTwo.orig.json"));
        EXPECT_FALSE(ConsoleSaid(*ed, "LevelTwo.orig.json has no texture list of its own").empty());

        FileMenu(save_item);
        Frames(2);
        EXPECT_TRUE(Shown(imgui_system::save_scene_label));
        EXPECT_FALSE(ConsoleSaid(*ed, "LevelTwo.orig.json did not load completely, and saving what did over it would lose the rest").empty());
        ASSERT_TRUE(CancelSaveSceneAs());

        ASSERT_TRUE(SaveSceneAs("LevelTwo"));
        EXPECT_EQ(TextureNames(tree->Scene("LevelTwo.texture")), listed);
        EXPECT_FALSE(ConsoleSaid(*ed, "LevelTwo.json: its texture list keeps").empty());
        const game_load loaded = LoadAsTheGameDoes("LevelTwo");
        EXPECT_EQ(loaded.outcome, corvane::scene::load_outcome::loaded);
        EXPECT_EQ(loaded.log, "");
        fs::remove(tree->Scene("LevelTwo.orig.json"));
        RestoreLevel("LevelTwo");
    }

    // Why a save failed or was refused shows in the console, not only in the terminal: here the
    // scene's own folder, removed outside the editor since its Save As. This editor wrote those
    // files, so it writes nothing where they were removed and asks for a name; an editor that
    // never read them tries, and the file layer's reason shows.
    TEST_F(save_as_session, AFailedSaveSaysWhyInTheConsole)
    {
        ASSERT_TRUE(OpenThroughTheAssetBrowser("LevelOne.json"));
        ASSERT_TRUE(SaveSceneAs("ChainB"));
        fs::remove_all(tree->Scene("ChainB"));
        FileMenu(save_item);
        const std::vector<std::string> refused = ConsoleSaid(*ed, "ChainB.json was not saved");
        ASSERT_FALSE(refused.empty());
        EXPECT_NE(refused.back().find("ChainB/ChainB_EntityInfo.json was removed"), std::string::npos) << refused.back();
        EXPECT_FALSE(fs::exists(tree->Scene("ChainB")));
        ASSERT_TRUE(Shown(imgui_system::save_scene_label)) << "a name is asked for";
        ASSERT_TRUE(CancelSaveSceneAs());

        ed->remembered_files.clear();
        ASSERT_TRUE(SaveSceneAs("ChainB"));
        fs::remove_all(tree->Scene("ChainB"));
        ed->remembered_files.clear();
        FileMenu(save_item);
        const std::vector<std::string> said = ConsoleSaid(*ed, "ChainB_EntityInfo.json");
        ASSERT_FALSE(said.empty());
        EXPECT_NE(said.back().find("No such file or directory"), std::string::npos) << said.back();
        EXPECT_FALSE(ConsoleSaid(*ed, "ChainB.json could not be saved").empty());
        fs::remove(tree->Scene("ChainB.json"));
    }

    // A texture dropped on the Asset Browser's file list, shown on the textures folder, is
    // loaded once the renderer's assets exist, and no longer waits: it is not loaded again frame
    // after frame; one too large to hold is refused, and the console says why. (The resources
    // root moves to a scratch folder for the drop, so the game's own textures folder is left
    // alone.)
    TEST_F(editor_session, ADroppedTextureIsLoadedAndNoLongerWaits)
    {
        fs::path texture;
        for (const auto& entry : fs::recursive_directory_iterator(tree->resources / "textures"))
            if (entry.path().extension() == ".dds" && entry.path().parent_path().filename() != "Skybox")
            {
                texture = entry.path();
                break;
            }
        ASSERT_FALSE(texture.empty()) << "no texture in the game's textures folder";
        const fs::path desktop = tree->root / "desktop";
        const fs::path drop_root = tree->root / "drop";
        fs::create_directories(desktop);
        fs::create_directories(drop_root / "textures");
        fs::copy_file(texture, desktop / "DroppedHere.dds");
        // 16384 x 16384 BC1 with two levels: 160 MiB as stored, sparse and never read.
        assets_test::dds_description huge;
        huge.width = huge.height = 16384;
        huge.mip_count = 2;
        const std::vector<std::uint8_t> header = assets_test::DdsHeader(huge);
        std::ofstream(desktop / "TooLarge.dds", std::ios::binary).write(reinterpret_cast<const char*>(header.data()), std::streamsize(header.size()));
        fs::resize_file(desktop / "TooLarge.dds", 128 + (std::uintmax_t{16384} * 16384) / 2 * 5 / 4);
        const fs::path resources_root = ed->resources_root;
        ed->resources_root = drop_root;
        ed->current_folder = drop_root / "textures";
        ed->asset_folders.clear();
        Frames(2);

        corvane::texture_manager& textures = corvane::texture_manager::GetInstance();
        const corvane::asset_manager& assets = corvane::asset_manager::GetInstance();
        game->world->dropped_paths.push_back(desktop / "DroppedHere.dds");
        game->world->dropped_paths.push_back(desktop / "TooLarge.dds");
        const ImGuiWindow* files = probe::WindowNamed("Asset Browser/Files");
        ASSERT_NE(files, nullptr);
        mouse = ImVec2(files->Pos.x + files->Size.x / 2.0f, files->Pos.y + files->Size.y / 2.0f);
        Frames(4);
        EXPECT_TRUE(game->world->dropped_paths.empty()) << "the file list took the file";
        EXPECT_TRUE(fs::exists(drop_root / "textures" / "DroppedHere.dds"));
        EXPECT_TRUE(textures.pending_list.empty()) << "a loaded texture no longer waits";
        EXPECT_TRUE(assets.textures.contains("DroppedHere"));
        EXPECT_FALSE(assets.textures.contains("TooLarge"));
        EXPECT_FALSE(ConsoleSaid(*ed, "more than the 96.0 MiB one texture may take").empty()) << "the refusal reaches the console";
        // Each registration writes the catalogue anew, as a new file.
        const fs::path catalogue = tree->resources / corvane::texture_manager::catalogue_file;
        struct stat written{};
        ASSERT_EQ(::stat(catalogue.c_str(), &written), 0);
        Frames(3);
        struct stat later{};
        ASSERT_EQ(::stat(catalogue.c_str(), &later), 0);
        EXPECT_TRUE(later.st_ino == written.st_ino && later.st_mtim.tv_sec == written.st_mtim.tv_sec && later.st_mtim.tv_nsec == written.st_mtim.tv_nsec)
            << "registered once, not again each frame";

        corvane::asset_manager::GetInstance().UnloadTexture("DroppedHere");
        textures.RemoveEntry("DroppedHere");
        textures.RemoveEntry("TooLarge");
        textures.pending_list.clear();
        ed->resources_root = resources_root;
        ed->current_folder = resources_root;
        ed->asset_folders.clear();
        fs::remove_all(drop_root);
        fs::remove_all(desktop);
    }
}
