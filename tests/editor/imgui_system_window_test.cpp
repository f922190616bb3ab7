#include "editor_world.h"

#include "editor/editor_logger.h"
#include "editor/panels.h"
#include "editor/terminal/terminal.h"
#include "serialization/scene_file.h"

#include <GL/gl.h>
#include <GLFW/glfw3.h>
#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>
#include <spdlog/spdlog.h>
#include <stb/stb_image_write.h>

#include <deque>
#include <set>
#include <functional>
#include <string>
#include <vector>

namespace
{
    namespace editor = corvane::editor;
    constexpr int width = 1280;
    constexpr int height = 720;
    constexpr unsigned char clear_rgb[3] = {26, 51, 77};

    // A real window with an OpenGL 4.5 core context and an editor drawing into it. Input comes
    // from a script of per-frame steps run through the editor's frame hook.
    struct editor_window : ::testing::Test
    {
        GLFWwindow* window = nullptr;
        std::unique_ptr<editor_test::editor_world> w;
        imgui_system* ed = nullptr;
        std::deque<std::function<void(ImGuiIO&)>> script;
        ImVec2 mouse{-1.0f, -1.0f};

        void SetUp() override
        {
            ASSERT_TRUE(glfwInit());
            glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 4);
            glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 5);
            glfwWindowHint(GLFW_OPENGL_PROFILE, GLFW_OPENGL_CORE_PROFILE);
            window = glfwCreateWindow(width, height, "editor test", nullptr, nullptr);
            ASSERT_NE(window, nullptr);
            glfwMakeContextCurrent(window);
            w = std::make_unique<editor_test::editor_world>(window);
            ed = w->editor;
            ASSERT_TRUE(ed->IsImGuiReady());
            ed->input_hook = [this](ImGuiIO& io) {
                io.MousePos = mouse;
                io.MouseDown[0] = false;
                io.KeysDown[GLFW_KEY_ENTER] = false;
                if (script.empty()) return;
                auto step = std::move(script.front());
                script.pop_front();
                step(io);
            };
        }

        void TearDown() override
        {
            if (ed) ed->OnTerminate();
            w.reset();
            if (window) glfwDestroyWindow(window);
            glfwTerminate();
        }

        // One frame of the world over a cleared back buffer; its pixels, bottom row first.
        std::vector<unsigned char> Frame()
        {
            glClearColor(clear_rgb[0] / 255.0f, clear_rgb[1] / 255.0f, clear_rgb[2] / 255.0f, 1.0f);
            glClear(GL_COLOR_BUFFER_BIT);
            w->world.system_manager.Run();
            std::vector<unsigned char> pixels(static_cast<std::size_t>(width) * height * 3);
            glPixelStorei(GL_PACK_ALIGNMENT, 1);
            glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
            glfwSwapBuffers(window);
            glfwPollEvents();
            return pixels;
        }

        void Frames(int count)
        {
            for (int i = 0; i < count; ++i) Frame();
        }

        // Runs frames until the script is used up.
        void Play()
        {
            for (int guard = 0; !script.empty() && guard < 500; ++guard) Frame();
            Frames(2);
        }

        // Hover, press, release at a point worked out when the step runs.
        void Click(std::function<ImVec2()> where)
        {
            script.push_back([this, where](ImGuiIO& io) { io.MousePos = mouse = where(); });
            script.push_back([](ImGuiIO& io) { io.MouseDown[0] = true; });
            script.push_back([](ImGuiIO&) {});
        }

        static bool IsClearColour(const std::vector<unsigned char>& pixels, int x, int y_from_top)
        {
            const std::size_t at = (static_cast<std::size_t>(height - 1 - y_from_top) * width + x) * 3;
            return pixels[at] == clear_rgb[0] && pixels[at + 1] == clear_rgb[1] && pixels[at + 2] == clear_rgb[2];
        }

        static void SaveScreenshot(const std::vector<unsigned char>& pixels, const char* file)
        {
            stbi_flip_vertically_on_write(1);
            stbi_write_png((std::string("../") + file).c_str(), width, height, 3, pixels.data(), width * 3);
        }

        static ImGuiWindow* Window(const char* name) { return ImGui::FindWindowByName(name); }

        static ImVec2 MenuItemCentre(const char* menu, int index)
        {
            const ImGuiWindow* popup = Window(menu);
            if (!popup) return {-1.0f, -1.0f};
            const ImGuiStyle& style = ImGui::GetStyle();
            const float line = ImGui::GetTextLineHeight();
            return {popup->Pos.x + popup->Size.x / 2.0f, popup->Pos.y + style.WindowPadding.y + index * (line + style.ItemSpacing.y) + line / 2.0f};
        }
    };

    TEST_F(editor_window, EditorSceneShowsTheMenuBarAndThePanels)
    {
        ed->OnSceneLoadBegin();
        Frames(2);
        const auto pixels = Frame();
        SaveScreenshot(pixels, "editor_opened.png");

        for (const char* name : {"World Outliner", "Prefabs", "Property Inspector", "Viewport", "Asset Browser", "Console"})
        {
            const ImGuiWindow* panel = Window(name);
            ASSERT_NE(panel, nullptr) << name;
            EXPECT_TRUE(panel->WasActive) << name;
            const int x = static_cast<int>(panel->Pos.x + panel->Size.x / 2.0f);
            const int y = static_cast<int>(panel->Pos.y + panel->Size.y / 2.0f);
            EXPECT_FALSE(IsClearColour(pixels, x, y)) << name << " is not drawn at " << x << "," << y;
        }
        EXPECT_EQ(Window("Window Settings"), nullptr) << "window settings start closed";
        // The menu bar runs along the top of the window.
        EXPECT_FALSE(IsClearColour(pixels, width / 2, 4));
        EXPECT_TRUE(w->world.paused);
    }

    TEST_F(editor_window, OtherScenesDrawNothingOfTheEditor)
    {
        w->world.scene_manager.scenes[0].name = "LevelOne";
        ed->OnSceneLoadBegin();
        const auto pixels = Frame();
        EXPECT_TRUE(IsClearColour(pixels, width / 2, 4));
        EXPECT_TRUE(IsClearColour(pixels, width / 2, height / 2));
    }

    TEST_F(editor_window, SaveAsThroughTheMenuAndTheDialogWritesASceneThatLoadsBackEqual)
    {
        for (const char* n : {"Crate", "Ramp", "Gate"}) w->Fill(w->Named(n));
        ed->dialog.current_path = w->folder.path.string() + "/";
        ed->dialog.ParsePathTokens(ed->dialog.current_path);
        Frames(2);

        Click([] { return ImVec2(20.0f, ImGui::GetFrameHeight() / 2.0f); });
        Click([] { return MenuItemCentre("##Menu_00", 3); }); // "Save Scene As..."
        script.push_back([](ImGuiIO&) {});
        Click([this] { return ImVec2(ed->dialog.input_position.x + 20.0f, ed->dialog.input_position.y - ImGui::GetFrameHeight() / 2.0f); });
        script.push_back([](ImGuiIO& io) { io.AddInputCharactersUTF8("Synthetic"); });
        script.push_back([](ImGuiIO&) {});
        script.push_back([](ImGuiIO& io) { io.KeysDown[GLFW_KEY_ENTER] = true; });
        Play();

        ASSERT_TRUE(w->Exists("Synthetic.json"));
        ASSERT_TRUE(w->Exists("Synthetic/Synthetic_EntityInfo.json"));
        EXPECT_EQ(ed->current_scene_name, "Synthetic.json");
        serial_test::scene_world loaded;
        ASSERT_TRUE(corvane::serial::LoadScene(loaded.world, w->Path("Synthetic.json"), w->Path("Synthetic/Synthetic_EntityInfo.json")));
        EXPECT_EQ(serial_test::WorldDifference(w->world, loaded.world), "");
        SaveScreenshot(Frame(), "editor_after_save.png");
    }

    TEST_F(editor_window, ANameThatGainsItsExtensionStillAsksBeforeReplacing)
    {
        w->Named("new");
        serial_test::WriteText(w->Path("Existing.json"), "old");
        ed->dialog.current_path = w->folder.path.string() + "/";
        ed->save_scene_request = true;
        Frames(4); // a popup settles where it stays on its second frame
        Click([this] { return ImVec2(ed->dialog.input_position.x + 20.0f, ed->dialog.input_position.y - ImGui::GetFrameHeight() / 2.0f); });
        script.push_back([](ImGuiIO& io) { io.AddInputCharactersUTF8("Existing"); });
        script.push_back([](ImGuiIO&) {});
        script.push_back([](ImGuiIO& io) { io.KeysDown[GLFW_KEY_ENTER] = true; });
        Play();
        SaveScreenshot(Frame(), "editor_replace_file.png");
        ASSERT_NE(Window("Replace File?"), nullptr);
        EXPECT_TRUE(Window("Replace File?")->WasActive);
        EXPECT_EQ(serial_test::ReadText(w->Path("Existing.json")), "old");
    }

    TEST_F(editor_window, TypingInTheConsoleNeitherMovesTheCameraNorClosesIt)
    {
        std::set<int> keys;
        ed->key_down = [&keys](int key) { return keys.contains(key); };
        Frames(2);
        Click([] {
            const ImGuiWindow* console = Window("Console");
            return ImVec2(console->Pos.x + console->Size.x / 2.0f,
                          console->Pos.y + console->Size.y - ImGui::GetStyle().WindowPadding.y - ImGui::GetFrameHeight() / 2.0f);
        });
        Play();
        ASSERT_TRUE(ImGui::GetIO().WantTextInput);

        keys = {46}; // period
        Frame();
        keys = {};
        script.push_back([](ImGuiIO& io) { io.KeysDown[GLFW_KEY_ESCAPE] = true; });
        script.push_back([](ImGuiIO& io) { io.KeysDown[GLFW_KEY_ESCAPE] = false; });
        Play();
        EXPECT_EQ(*ed->camera_speed, 1.0f);
        EXPECT_TRUE(Window("Console")->WasActive);
        EXPECT_TRUE(ed->FindPanel<ConsoleTerminal>()->terminal_alive);

        // Out of the text field, the same key steps the camera again.
        Click([] { return ImVec2(width / 2.0f, height / 3.0f); });
        Play();
        keys = {46};
        Frame();
        keys = {};
        Frame();
        EXPECT_FLOAT_EQ(*ed->camera_speed, 1.5f);
    }

    TEST_F(editor_window, CancellingThePrefabSaveDialogDropsThePrefabRequest)
    {
        ed->dialog.current_path = w->folder.path.string() + "/";
        ed->pending = editor::save_all_prefabs_action;
        Frames(2);
        SaveScreenshot(Frame(), "editor_save_dialog.png");
        ASSERT_TRUE(ed->prefab_save);
        ASSERT_NE(Window("Save Scene As"), nullptr);
        Click([this] {
            const ImGuiWindow* dialog = Window("Save Scene As");
            const ImGuiStyle& style = ImGui::GetStyle();
            const float button = (ed->dialog.type_box_width - style.ItemSpacing.x) / 2.0f;
            return ImVec2(dialog->Pos.x + dialog->Size.x - style.WindowPadding.x - button / 2.0f,
                          ed->dialog.input_position.y + style.ItemSpacing.y + ImGui::GetFrameHeight() / 2.0f);
        });
        Play();
        EXPECT_FALSE(Window("Save Scene As")->WasActive);
        EXPECT_FALSE(ed->prefab_save);
        EXPECT_TRUE(w->folder.Entries().empty()) << "nothing was saved";
    }

    TEST_F(editor_window, ConsoleShowsEditorMessagesAndClosesForGoodOnExit)
    {
        Frames(1);
        corvane::editor::Log().info("Hello from the test");
        Frames(1);
        ASSERT_NE(Window("Console"), nullptr);
        const auto& messages = ed->Console().terminal->Messages();
        EXPECT_TRUE(std::any_of(messages.begin(), messages.end(), [](const auto& m) { return m.text.ends_with("Hello from the test"); }));

        ed->Console().terminal->Execute("exit");
        Frames(2);
        EXPECT_FALSE(ed->FindPanel<ConsoleTerminal>()->terminal_alive);
        ed->TogglePanel(editor::info_v<ConsoleTerminal>.guid);
        ed->TogglePanel(editor::info_v<ConsoleTerminal>.guid);
        Frames(2);
        EXPECT_FALSE(Window("Console")->WasActive);
    }
}
