#pragma once
// The editor as a level designer meets it: the whole program (window, renderer, C# scripts,
// the game's assets) started in the "Editor" scene, as scripts/edit starts it, on a scratch copy
// of the resources, and driven through the editor's own widgets. One program serves every test
// of the process: the renderer and the C# runtime start once per process.
#include "game/running_game.h"
#include "imgui_probe.h"

#include "editor/imgui_system.h"
#include "editor/panels.h"

#include <gtest/gtest.h>
#include <rapidjson/document.h>
#include <rapidjson/istreamwrapper.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

namespace editor_test
{
    namespace fs = std::filesystem;

    // resources/ with the scenes and the configuration copied (saves land here), the scene list
    // with "Editor" first, everything else linked to the checkout's; and a build/bin below it
    // whose C# assemblies and rebuild script are the program's own.
    class scratch_resources
    {
    public:
        scratch_resources()
        {
            std::string pattern = (fs::temp_directory_path() / "corvane_editor_XXXXXX").string();
            if (::mkdtemp(pattern.data())) root = pattern;
            const fs::path program_folder = fs::read_symlink("/proc/self/exe").parent_path();
            const fs::path source = fs::path(CORVANE_SOURCE_DIR) / "resources";
            resources = root / "resources";
            run = root / "build" / "bin";
            fs::create_directories(resources);
            fs::create_directories(run);
            for (const fs::directory_entry& entry : fs::directory_iterator(source))
            {
                const std::string name = entry.path().filename().string();
                if (name == "scenes" || name == "assetloading")
                    fs::copy(entry.path(), resources / name, fs::copy_options::recursive);
                else if (name == "stateloading")
                    WriteEditorFirstSceneList(entry.path() / "StateList.json", resources / name);
                else if (name != "temp" && name != "textureload.texture")
                    fs::create_directory_symlink(entry.path(), resources / name);
            }
            for (const char* name : {"Dependencies", "mcs_ScriptRuntimelib.sh"}) fs::create_symlink(program_folder / name, run / name);
        }

        ~scratch_resources()
        {
            std::error_code ignored;
            fs::remove_all(root, ignored);
        }

        scratch_resources(const scratch_resources&) = delete;
        scratch_resources& operator=(const scratch_resources&) = delete;

        fs::path Scene(const std::string& file) const { return resources / "scenes" / file; }

        fs::path root;
        fs::path resources;
        fs::path run;

    private:
        static void WriteEditorFirstSceneList(const fs::path& committed, const fs::path& folder)
        {
            std::ifstream in(committed);
            rapidjson::IStreamWrapper stream(in);
            rapidjson::Document list;
            list.ParseStream(stream);
            std::ostringstream editor, rest;
            for (const auto& member : list.GetObject())
            {
                const bool first = std::string(member.name.GetString()) == "Editor";
                (first ? editor : rest) << "    \"" << member.name.GetString() << "\": \"" << member.value.GetString() << "\",\n";
            }
            std::string text = "{\n" + editor.str() + rest.str();
            text.erase(text.size() - 2, 1); // the last member's comma
            fs::create_directories(folder);
            std::ofstream(folder / "StateList.json") << text << "}\n";
        }
    };

    struct editor_session : ::testing::Test, probe::scripted_input
    {
        static constexpr int window_width = 1280;
        static constexpr int window_height = 720;

        static inline std::unique_ptr<scratch_resources> tree;
        static inline std::unique_ptr<game_test::running_game> game;
        static inline fs::path program_folder;

        // Closes the program before the process ends, while the C# runtime it uses still exists.
        struct closer : ::testing::Environment
        {
            void TearDown() override
            {
                game.reset();
                if (!program_folder.empty()) fs::current_path(program_folder);
                tree.reset();
            }
        };

        static void SetUpTestSuite()
        {
            if (game) return;
            program_folder = fs::current_path();
            tree = std::make_unique<scratch_resources>();
            fs::current_path(tree->run);
            game = std::make_unique<game_test::running_game>();
            game->SmallWindow(window_width, window_height);
        }

        void SetUp() override
        {
            ASSERT_TRUE(game) << "the program did not start";
            ASSERT_EQ(game->world->scene_manager.CurrentName(), "Editor");
            ed = game->world->GetSystem<imgui_system>();
            ASSERT_NE(ed, nullptr);
            run_frame = [] { game->FrameUndrawn(); };
            ed->input_hook = [this](ImGuiIO& io) { Feed(io); };
            // Each test starts editing, with nothing asked and nothing waiting.
            if (!ed->edit_mode_requested)
            {
                ed->pending = corvane::editor::stop_action;
                Frames(2);
            }
            ed->pending = corvane::editor::no_action;
            ed->confirm_request = ed->open_scene_request = ed->save_scene_request = false;
            // Nor anything read before: another test's files are not this test's other writer.
            ed->remembered_files.clear();
            Frames(2);
        }

        void TearDown() override
        {
            if (ed) ed->input_hook = nullptr;
            game->world->frame_clock.fixed_step.reset();
        }

        static void Frames(int count)
        {
            for (int i = 0; i < count; ++i) game->FrameUndrawn();
        }

        // The renderer's finished frame, which "Viewport #1" shows, after two drawn frames: saved
        // under build/, and the share of its pixels that are plain white.
        static double WhiteShareOfTheView(const std::string& file)
        {
            game->Frame();
            game->Frame();
            const corvane::renderer& drawing = corvane::renderer::GetInstance();
            const int width = static_cast<int>(drawing.width), height = static_cast<int>(drawing.height);
            if (width == 0 || height == 0) return 1.0;
            std::vector<unsigned char> pixels(static_cast<std::size_t>(width) * height * 4);
            glBindFramebuffer(GL_READ_FRAMEBUFFER, drawing.final_target.fbos[0]);
            glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
            glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
            stbi_flip_vertically_on_write(1);
            stbi_write_png((program_folder / ".." / file).string().c_str(), width, height, 4, pixels.data(), width * 4);
            stbi_flip_vertically_on_write(0);
            std::size_t white = 0;
            for (std::size_t i = 0; i < pixels.size(); i += 4) white += pixels[i] > 250 && pixels[i + 1] > 250 && pixels[i + 2] > 250;
            return static_cast<double>(white) / (pixels.size() / 4);
        }

        // A menu of the menu bar ("File" is the first), then its item `index`.
        void ChooseMenuItem(float menu_x, const char* menu_window, int index)
        {
            ClickAt({menu_x, ImGui::GetFrameHeight() / 2.0f});
            ClickAt(probe::MenuItemCentre(menu_window, index));
        }

        void FileMenu(int index) { ChooseMenuItem(20.0f, "##Menu_00", index); }

        // A button of the confirmation ("Yes", "No" or "Cancel"), found along its row.
        ::testing::AssertionResult Answer(const std::string& button)
        {
            const std::string label = button == "Yes" ? "\uF07C Yes" : button == "No" ? "\uF0C7 No" : "\uF00D Cancel";
            ImGuiWindow* popup = probe::WindowNamed("Confirm?");
            if (!popup || !popup->WasActive) return ::testing::AssertionFailure() << "no question is asked";
            const float row = popup->Size.y - ImGui::GetStyle().WindowPadding.y - ImGui::GetFrameHeight() / 2.0f;
            const ImVec2 at = Locate("Confirm?", [&](const ImGuiWindow* window) { return probe::WidgetId(window, {}, label); }, row, probe::scan::along_row);
            if (at.x < 0.0f) return ::testing::AssertionFailure() << "no button " << button;
            ClickAt(at);
            return ::testing::AssertionSuccess();
        }

        // Whether the window (a popup, a dialog) was drawn in the last frame.
        static bool Shown(const std::string& window)
        {
            const ImGuiWindow* found = probe::WindowNamed(window);
            return found && found->WasActive && found->Active;
        }

        static bool Asking() { return Shown("Confirm?"); }

        // The Cancel button of the "Save Scene As" dialog: on the row below the name field, last.
        ::testing::AssertionResult CancelSaveSceneAs()
        {
            const ImGuiWindow* dialog = probe::WindowNamed(imgui_system::save_scene_label);
            if (!dialog || !Shown(imgui_system::save_scene_label)) return ::testing::AssertionFailure() << "no Save Scene As dialog";
            const float row = ed->dialog.input_position.y + ImGui::GetStyle().ItemSpacing.y + ImGui::GetFrameHeight() / 2.0f - dialog->Pos.y;
            const ImVec2 cancel = Locate(
                imgui_system::save_scene_label, [](const ImGuiWindow* window) { return probe::WidgetId(window, {}, "Cancel"); }, row,
                probe::scan::back_along_row);
            if (cancel.x < 0.0f) return ::testing::AssertionFailure() << "the Save Scene As dialog has no Cancel";
            ClickAt(cancel);
            if (Shown(imgui_system::save_scene_label)) return ::testing::AssertionFailure() << "Cancel left the dialog open";
            return ::testing::AssertionSuccess();
        }

        // The name typed into the open file dialog's name field, and Enter.
        void TypeInTheFileDialog(const std::string& typed)
        {
            ClickAt({ed->dialog.input_position.x + 20.0f, ed->dialog.input_position.y - ImGui::GetFrameHeight() / 2.0f});
            SelectAllText();
            Type(typed);
            PressEnter();
        }

        // A button on the bottom row of a popup ("Yes" of "Replace File?", "OK" of an error).
        ::testing::AssertionResult ClickPopupButton(const std::string& popup_name, const std::string& button)
        {
            const ImGuiWindow* popup = probe::WindowNamed(popup_name);
            if (!popup || !Shown(popup_name)) return ::testing::AssertionFailure() << "no popup " << popup_name;
            const float row = popup->Size.y - ImGui::GetStyle().WindowPadding.y - ImGui::GetFrameHeight() / 2.0f;
            const ImVec2 at = Locate(popup_name, [&](const ImGuiWindow* window) { return probe::WidgetId(window, {}, button); }, row, probe::scan::along_row);
            if (at.x < 0.0f) return ::testing::AssertionFailure() << "no " << button << " in " << popup_name;
            ClickAt(at);
            return ::testing::AssertionSuccess();
        }

        // Escape pressed and let go before the next frame, which stops play.
        static void TapEscape()
        {
            platform_test::x11::Key(game->XDisplay(), game->XWindow(), XK_Escape, true);
            platform_test::x11::Key(game->XDisplay(), game->XWindow(), XK_Escape, false);
            Frames(1);
        }

        // Escape held down over a few frames (it stops play) and let go.
        static void HoldEscape()
        {
            platform_test::x11::Key(game->XDisplay(), game->XWindow(), XK_Escape, true);
            Frames(3);
            platform_test::x11::Key(game->XDisplay(), game->XWindow(), XK_Escape, false);
            Frames(2);
        }

        // The window manager's close message, as the window's close button sends it, and the
        // frames that take it in.
        static void CloseTheWindow()
        {
            platform_test::x11::Close(game->XDisplay(), game->XWindow());
            Frames(2);
        }

        // A level's files as the checkout has them, after a test that saved over them.
        void RestoreLevel(const std::string& level) const
        {
            const fs::path committed = fs::path(CORVANE_SOURCE_DIR) / "resources" / "scenes";
            for (const std::string file : {level + ".json", level + "_EntityInfo.json", level + ".texture"})
                fs::copy_file(committed / file, tree->Scene(file), fs::copy_options::overwrite_existing);
            // Put back by the test, not by another writer the editor should beware of.
            if (ed) ed->remembered_files.clear();
        }

        // Types into the filter of the Asset Browser's file list, so the files wanted are in view.
        ::testing::AssertionResult FilterFiles(const std::string& text)
        {
            const ImGuiWindow* files = probe::WindowNamed("Asset Browser/Files");
            if (!files) return ::testing::AssertionFailure() << "no file list in the Asset Browser";
            const ImVec2 at = Locate(
                "Asset Browser/Files", [](const ImGuiWindow* list) { return probe::WidgetId(list, {"##menubar"}, "\uF0B0"); },
                files->MenuBarHeight() / 2.0f, probe::scan::along_row);
            if (at.x < 0.0f) return ::testing::AssertionFailure() << "no filter above the Asset Browser's file list";
            ClickAt(at);
            SelectAllText();
            Type(text);
            return ::testing::AssertionSuccess();
        }

        // The Asset Browser's file list: one click opens a folder, a double click opens a file.
        ::testing::AssertionResult BrowseTo(const std::string& label, bool double_click)
        {
            const ImVec2 at = Locate("Asset Browser/Files", [&](const ImGuiWindow* files) { return probe::WidgetId(files, {}, label); }, 30.0f);
            if (at.x < 0.0f) return ::testing::AssertionFailure() << label << " is not in the Asset Browser's file list";
            if (double_click)
                DoubleClickAt(at);
            else
                ClickAt(at);
            return ::testing::AssertionSuccess();
        }

        // The Asset Browser on the scenes folder: from the resources folder (where it starts, and
        // where its trail's first button leads), one click on "scenes".
        ::testing::AssertionResult ShowScenesFolder()
        {
            const fs::path scenes = ed->resources_root / "scenes";
            if (ed->current_folder == scenes) return ::testing::AssertionSuccess();
            ed->current_folder = ed->resources_root;
            Frames(2);
            if (auto found = BrowseTo("\uF07B scenes", false); !found) return found;
            if (ed->current_folder != scenes) return ::testing::AssertionFailure() << "the Asset Browser shows " << ed->current_folder;
            return ::testing::AssertionSuccess();
        }

        // Opens a scene of the scenes folder through the Asset Browser, answering Yes.
        ::testing::AssertionResult OpenThroughTheAssetBrowser(const std::string& file)
        {
            if (auto shown = ShowScenesFolder(); !shown) return shown;
            if (auto filtered = FilterFiles(file); !filtered) return filtered;
            if (auto found = BrowseTo("\uF1C9 " + file, true); !found) return found;
            if (!Asking()) return ::testing::AssertionFailure() << "opening " << file << " asked nothing";
            if (auto answered = Answer("Yes"); !answered) return answered;
            if (ed->current_scene_name != file) return ::testing::AssertionFailure() << file << " did not open; the current scene is " << ed->current_scene_name;
            return ::testing::AssertionSuccess();
        }

        imgui_system* ed = nullptr;
    };

    inline ::testing::Environment* const editor_session_closer = ::testing::AddGlobalTestEnvironment(new editor_session::closer);

    inline std::string FileBytes(const fs::path& path)
    {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }
}
