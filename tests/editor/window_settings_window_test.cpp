#include "editor_window.h"

#include "editor/panels.h"
#include "platform/window_system.h"

#include "serialization/temp_folder.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace
{
    using namespace editor_test;

    TEST_F(editor_window, WindowSettingsRenameTheWindowOnlyOnEnter)
    {
        window_system* windows = w->world.GetSystem<window_system>();
        ASSERT_NE(windows, nullptr);
        windows->config.Window = "Corvane";
        ed->FindPanel<WindowSettings>()->open = true;
        Frames(2);

        const ImVec2 title = Locate("Window Settings", [](const ImGuiWindow* panel) { return WidgetId(panel, {}, "##WindowName"); }, 40.0f);
        ASSERT_GE(title.x, 0.0f);
        ClickAt(title);
        SelectAllText();
        Type("Level Editor");
        EXPECT_EQ(windows->config.Window, "Corvane") << "typing alone changes nothing";
        PressEnter();
        EXPECT_EQ(windows->config.Window, "Level Editor");
    }

    // A width beyond the display (or what GL can draw into) would leave the views black, and a
    // window smaller than the panels need cannot be used: the typed size is kept between the
    // two, and the real window, the renderer and the saved configuration all take it. The
    // window stays whole on the display wherever it stood.
    TEST_F(editor_window, WindowSettingsKeepTheSizeBetweenTheSmallestWindowAndTheDisplay)
    {
        window_system* windows = w->world.GetSystem<window_system>();
        ASSERT_NE(windows, nullptr);
        std::vector<std::pair<u32, u32>> resized;
        windows->framebuffer_resizer = [&](u32 width, u32 height) { resized.emplace_back(width, height); };
        ed->FindPanel<WindowSettings>()->open = true;
        Frames(2);
        // The first frame went full screen; the designer works in a window.
        if (windows->fullscreen) windows->ToggleFullscreen();
        windows->config.Width = 1280;
        windows->config.Height = 720;
        const GLFWvidmode* mode = glfwGetVideoMode(glfwGetPrimaryMonitor());
        ASSERT_NE(mode, nullptr);

        const struct
        {
            const char* field;
            const char* typed;
            int width, height;
        } cases[] = {
            {"##WinWidth", "40000", mode->width, 720},
            {"##WinHeight", "100000", mode->width, mode->height},
            {"##WinHeight", "600", mode->width, 600},
            {"##WinWidth", "800", 800, 600},
            {"##WinHeight", "-50", 800, 360},
            {"##WinWidth", "0", 640, 360},
        };
        for (const auto& c : cases)
        {
            const std::string field = c.field;
            // The size fields share the row below the title's.
            const ImGuiWindow* panel = Window("Window Settings");
            ASSERT_NE(panel, nullptr);
            const ImGuiStyle& style = ImGui::GetStyle();
            const float row = panel->TitleBarHeight() + style.WindowPadding.y + ImGui::GetFrameHeightWithSpacing() + ImGui::GetFrameHeight() / 2.0f;
            const ImVec2 at = Locate("Window Settings", [&](const ImGuiWindow* settings) { return WidgetId(settings, {}, field); }, row, probe::scan::along_row);
            ASSERT_GE(at.x, 0.0f) << c.field;
            ClickAt(at);
            SelectAllText();
            Type(c.typed);
            resized.clear();
            PressEnter();
            // The window system may follow the window afterwards (a window as wide as the
            // display counts as maximised); the panel's own resize comes first.
            ASSERT_FALSE(resized.empty()) << c.field << " " << c.typed;
            EXPECT_EQ(resized.front(), std::make_pair(static_cast<u32>(c.width), static_cast<u32>(c.height))) << c.field << " " << c.typed;
            for (const auto& [width, height] : resized)
                EXPECT_TRUE(width <= static_cast<u32>(mode->width) && height <= static_cast<u32>(mode->height)) << width << " x " << height;
            EXPECT_EQ(std::make_pair(windows->config.Width, windows->config.Height), std::make_pair(c.width, c.height));
            // The panels are laid out again for the new window before the next field is sought.
            Frames(3);
            int real_width = 0, real_height = 0;
            glfwGetWindowSize(window, &real_width, &real_height);
            EXPECT_EQ(std::make_pair(real_width, real_height), std::make_pair(c.width, c.height)) << "the window itself, " << c.field << " " << c.typed;
            // Moved as far as it takes to stay whole on the display.
            int x = -1, y = -1;
            glfwGetWindowPos(window, &x, &y);
            EXPECT_TRUE(x >= 0 && y >= 0 && x + real_width <= mode->width && y + real_height <= mode->height)
                << c.width << " x " << c.height << " at (" << x << ", " << y << "), " << c.field << " " << c.typed;
        }

        std::filesystem::create_directories(w->folder.path / "assetloading");
        const ImVec2 save = Locate("Window Settings", [](const ImGuiWindow* settings) { return WidgetId(settings, {}, "Save Changes"); }, 30.0f);
        ASSERT_GE(save.x, 0.0f);
        ClickAt(save);
        const std::string saved = serial_test::ReadText(w->Path("assetloading/config.json"));
        EXPECT_NE(saved.find("\"Width\": 640"), std::string::npos) << saved;
        EXPECT_NE(saved.find("\"Height\": 360"), std::string::npos) << saved;
    }
}
