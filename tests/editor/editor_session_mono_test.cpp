#include "editor_session.h"

#include "assets/asset_manager.h"
#include "components/core.h"
#include "components/hierarchy.h"
#include "components/rendering.h"
#include "components/spatial.h"
#include "renderer/render_system.h"
#include "renderer/renderer.h"
#include "scripting/host.h"

#include <glm/glm.hpp>
#include <gtest/gtest.h>

#include <map>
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

    // While the level plays, the game holds the pointer at the window's middle: the close
    // button's question frees it, so its buttons can be clicked, and Cancel hands it back to the
    // game. Holding Escape meanwhile stops play but keeps the question, and Yes still ends.
    TEST_F(editor_session, TheCloseButtonWhilePlayingAsksWithTheReleasedPointerAndYesEnds)
    {
        ASSERT_TRUE(OpenThroughTheAssetBrowser("LevelOne.json"));
        GLFWwindow* window = game->windows->window;
        ed->pending = editor::play_action;
        Frames(3);
        ASSERT_FALSE(ed->edit_mode_requested);
        ASSERT_EQ(glfwGetInputMode(window, GLFW_CURSOR), GLFW_CURSOR_DISABLED) << "the game holds the pointer while it plays";

        CloseTheWindow();
        ASSERT_TRUE(Asking());
        EXPECT_EQ(glfwGetInputMode(window, GLFW_CURSOR), GLFW_CURSOR_NORMAL) << "the pointer is free while the question shows";
        ASSERT_TRUE(Answer("Cancel"));
        Frames(1);
        EXPECT_FALSE(Asking());
        EXPECT_FALSE(ed->edit_mode_requested) << "Cancel plays on";
        EXPECT_EQ(glfwGetInputMode(window, GLFW_CURSOR), GLFW_CURSOR_DISABLED) << "and gives the pointer back to the game";

        CloseTheWindow();
        ASSERT_TRUE(Asking());
        EXPECT_EQ(glfwGetInputMode(window, GLFW_CURSOR), GLFW_CURSOR_NORMAL);
        platform_test::x11::Key(game->XDisplay(), game->XWindow(), XK_Escape, true);
        Frames(3);
        platform_test::x11::Key(game->XDisplay(), game->XWindow(), XK_Escape, false);
        Frames(2);
        EXPECT_TRUE(ed->edit_mode_requested) << "Escape held stops play";
        ASSERT_TRUE(Asking()) << "the question is still there";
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
        auto choose_in_open_dialog = [this](const std::string& file) {
            ClickAt({ed->dialog.input_position.x + 20.0f, ed->dialog.input_position.y - ImGui::GetFrameHeight() / 2.0f});
            Type(file);
            PressEnter();
        };

        const ImGuiWindow* prefabs = probe::Window("Prefabs");
        ASSERT_NE(prefabs, nullptr);
        const float menu_row = prefabs->TitleBarHeight() + prefabs->MenuBarHeight() / 2.0f;
        const ImVec2 load =
            Locate("Prefabs", [](const ImGuiWindow* window) { return probe::WidgetId(window, {"##menubar"}, "\uF07C"); }, menu_row, probe::scan::along_row);
        ASSERT_GE(load.x, 0.0f) << "no load item in the Prefabs panel's menu";
        ClickAt(load);
        Frames(2);
        ASSERT_TRUE(Shown(imgui_system::open_scene_label));
        choose_in_open_dialog("LevelOne.json");
        EXPECT_FALSE(ed->prefab_load) << "the refusal ends the prefab load";

        FileMenu(open_scene_item);
        ASSERT_TRUE(Answer("Yes"));
        Frames(2);
        ASSERT_TRUE(Shown(imgui_system::open_scene_label));
        choose_in_open_dialog("LevelOne.json");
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
