#pragma once
#include "editor_world.h"

#include <GL/gl.h>
#include <GLFW/glfw3.h>
#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>
#include <stb/stb_image_write.h>

#include <chrono>
#include <deque>
#include <thread>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace editor_test
{
    namespace editor = corvane::editor;
    inline constexpr int width = 1280;
    inline constexpr int height = 720;
    inline constexpr unsigned char clear_rgb[3] = {26, 51, 77};

    // A real window with an OpenGL 4.5 core context and an editor drawing into it. Input comes
    // from a script of per-frame steps run through the editor's frame hook.
    struct editor_window : ::testing::Test
    {
        GLFWwindow* window = nullptr;
        std::unique_ptr<editor_world> w;
        imgui_system* ed = nullptr;
        std::deque<std::function<void(ImGuiIO&)>> script;
        ImVec2 mouse{-1.0f, -1.0f};

        void SetUp() override
        {
            // A display shared by several test programs now and then refuses a connection for a
            // moment; only a display that stays closed fails the test.
            bool started = false;
            for (int attempt = 0; attempt < 20 && !started; ++attempt)
            {
                if (attempt > 0) std::this_thread::sleep_for(std::chrono::milliseconds(100));
                started = glfwInit();
            }
            ASSERT_TRUE(started);
            glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 4);
            glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 5);
            glfwWindowHint(GLFW_OPENGL_PROFILE, GLFW_OPENGL_CORE_PROFILE);
            window = glfwCreateWindow(width, height, "editor test", nullptr, nullptr);
            ASSERT_NE(window, nullptr);
            glfwMakeContextCurrent(window);
            w = std::make_unique<editor_world>(window);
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

        // A window, child windows included, whose name holds `part`.
        static ImGuiWindow* WindowNamed(const std::string& part)
        {
            // Popups leave their windows behind: the one shown now comes first.
            ImGuiWindow* found = nullptr;
            for (ImGuiWindow* candidate : ImGui::GetCurrentContext()->Windows)
            {
                if (std::string(candidate->Name).find(part) == std::string::npos) continue;
                if (candidate->WasActive) return candidate;
                if (!found) found = candidate;
            }
            return found;
        }

        // The id a widget labelled `label` gets in `window` under the pushed `scopes`.
        static ImGuiID WidgetId(const ImGuiWindow* window, std::initializer_list<std::string> scopes, const std::string& label)
        {
            ImGuiID seed = window->ID;
            for (const std::string& scope : scopes) seed = ImHashStr(scope.c_str(), scope.size(), seed);
            return ImHashStr(label.c_str(), label.size(), seed);
        }

        // Moves the mouse down a column of the window until the widget is under it; the point,
        // or (-1, -1) when it never was. One frame per probe.
        ImVec2 Locate(const std::string& window_part, std::function<ImGuiID(const ImGuiWindow*)> id_of, float x_offset)
        {
            ImGuiWindow* target = WindowNamed(window_part);
            if (!target) return {-1.0f, -1.0f};
            const ImGuiID id = id_of(target);
            const float step = ImGui::GetTextLineHeight() / 2.0f;
            for (float y = target->Pos.y + 1.0f; y < target->Pos.y + target->Size.y; y += step)
            {
                mouse = {target->Pos.x + x_offset, y};
                Frame();
                if (ImGui::GetCurrentContext()->HoveredId == id) return mouse;
            }
            return {-1.0f, -1.0f};
        }

        void ClickAt(ImVec2 point, int button = 0)
        {
            script.push_back([this, point](ImGuiIO& io) { io.MousePos = mouse = point; });
            script.push_back([button](ImGuiIO& io) { io.MouseDown[button] = true; });
            script.push_back([button](ImGuiIO& io) { io.MouseDown[button] = false; });
            Play();
        }

        void Type(const std::string& text)
        {
            script.push_back([text](ImGuiIO& io) { io.AddInputCharactersUTF8(text.c_str()); });
            script.push_back([](ImGuiIO&) {});
            Play();
        }

        void PressEnter()
        {
            script.push_back([](ImGuiIO& io) { io.KeysDown[GLFW_KEY_ENTER] = true; });
            script.push_back([](ImGuiIO&) {});
            Play();
        }

        void SelectAllText()
        {
            script.push_back([](ImGuiIO& io) {
                io.KeyCtrl = true;
                io.KeysDown[GLFW_KEY_A] = true;
            });
            script.push_back([](ImGuiIO& io) {
                io.KeyCtrl = false;
                io.KeysDown[GLFW_KEY_A] = false;
            });
            Play();
        }

        static ImVec2 MenuItemCentre(const char* menu, int index)
        {
            const ImGuiWindow* popup = Window(menu);
            if (!popup) return {-1.0f, -1.0f};
            const ImGuiStyle& style = ImGui::GetStyle();
            const float line = ImGui::GetTextLineHeight();
            return {popup->Pos.x + popup->Size.x / 2.0f, popup->Pos.y + style.WindowPadding.y + index * (line + style.ItemSpacing.y) + line / 2.0f};
        }
    };

}
