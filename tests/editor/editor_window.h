/*
 * Opens a real GLFW window, builds an editor world on it, and lets tests advance that world a
 * frame at a time and inspect the pixels. SetUp joins the two directions of scripted input:
 * run_frame lets the script ask for a frame, and the editor's input_hook passes its ImGuiIO to
 * Feed. Frame hands back the pixels that IsClearColour and SaveScreenshot read, both of which rely
 * on its bottom-first rows. TearDown runs SetUp's steps backwards.
 */
#pragma once
#include "editor_world.h"
#include "imgui_probe.h"

#include <GL/gl.h>
#include <GLFW/glfw3.h>
#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>
#include <stb/stb_image_write.h>

#include <chrono>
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
    // Kept as bytes because IsClearColour compares exactly, while Frame divides by 255 for OpenGL:
    // 26 becomes about 0.102 and reads back as 26 from an 8-bit buffer.
    inline constexpr unsigned char clear_rgb[3] = {26, 51, 77};

    // A real window with an OpenGL 4.5 core context and an editor drawing into it. Input comes
    // from a script of per-frame steps run through the editor's frame hook.
    struct editor_window : ::testing::Test, probe::scripted_input
    {
        GLFWwindow* window = nullptr;
        std::unique_ptr<editor_world> w;
        imgui_system* ed = nullptr;

        void SetUp() override
        {
            // A display shared by several test programs now and then refuses a connection for a
            // moment; only a display that stays closed fails the test.
            bool started = false;
            for (int attempt = 0; attempt < 20 && !started; ++attempt)
            {
                // There is no pause before the first try, so a display that answers costs nothing
                // extra; one that stays closed fails after 19 pauses, about 1.9 seconds.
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
            run_frame = [this] { Frame(); };
            ed->input_hook = [this](ImGuiIO& io) { Feed(io); };
        }

        void TearDown() override
        {
            // The order matters: the editor terminates while its world and the OpenGL context
            // still exist, then the world goes, then the window, then GLFW. The null checks are
            // needed because gtest runs TearDown even when an ASSERT ended SetUp early.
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
            // Rows are packed without padding, as the buffer size and IsClearColour's index
            // assume. At 1280 pixels a row is 3840 bytes, a multiple of the default 4, but other
            // widths would be padded.
            glPixelStorei(GL_PACK_ALIGNMENT, 1);
            // Read before the swap, since the back buffer's contents are undefined after it.
            glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
            glfwSwapBuffers(window);
            glfwPollEvents();
            return pixels;
        }

        void Frames(int count)
        {
            for (int i = 0; i < count; ++i) Frame();
        }

        static bool IsClearColour(const std::vector<unsigned char>& pixels, int x, int y_from_top)
        {
            // Turns a row counted from the top into the buffer's bottom-first order: the top left
            // pixel (0, 0) lies in row 719, at byte 719 * 1280 * 3 = 2760960. Coordinates are not
            // checked, so x must stay below width and y below height.
            const std::size_t at = (static_cast<std::size_t>(height - 1 - y_from_top) * width + x) * 3;
            return pixels[at] == clear_rgb[0] && pixels[at + 1] == clear_rgb[1] && pixels[at + 2] == clear_rgb[2];
        }

        static void SaveScreenshot(const std::vector<unsigned char>& pixels, const char* file)
        {
            // PNG rows run from the top and these from the bottom. The flag is global to stb and
            // stays set for later writes.
            stbi_flip_vertically_on_write(1);
            stbi_write_png((std::string("../") + file).c_str(), width, height, 3, pixels.data(), width * 3);
        }

        static ImGuiWindow* Window(const char* name) { return probe::Window(name); }
        static ImGuiWindow* WindowNamed(const std::string& part) { return probe::WindowNamed(part); }
        static ImGuiID WidgetId(const ImGuiWindow* window, std::initializer_list<std::string> scopes, const std::string& label)
        {
            return probe::WidgetId(window, scopes, label);
        }
        static ImVec2 MenuItemCentre(const char* menu, int index) { return probe::MenuItemCentre(menu, index); }
    };
}
