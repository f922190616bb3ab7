#include "editor_window.h"

#include "editor/panels.h"
#include "platform/window_system.h"

#include <gtest/gtest.h>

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
}
