#include "editor_window.h"

#include "editor/editor_widgets.h"
#include "editor/entity_edits.h"
#include "serialization/scene_file.h"

#include <GLFW/glfw3.h>
#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include "platform/x11_input.h"

#include <string>
#include <utility>
#include <vector>

extern "C" Display* glfwGetX11Display(void);
extern "C" ::Window glfwGetX11Window(GLFWwindow* window);

namespace
{
    using namespace editor_test;
    namespace x11 = platform_test::x11;

    constexpr unsigned int left_button = 1, right_button = 3; // X's numbers

    // Two clicks made while one slow frame is drawn: the first opens a menu, the second aims at
    // what opened, where the user had seen it open before. Where things are is learnt first with
    // frames between the steps; the clicks then come through the window, as a person's would.
    struct clicks_within_a_frame : editor_window
    {
        static constexpr u32 crate_row = 0;
        u32 crate = 0;

        void SetUp() override
        {
            editor_window::SetUp();
            if (HasFatalFailure()) return;
            crate = w->Named("Crate");
            // Rows long and many enough that the menus open over them.
            for (int i = 0; i < 16; ++i) w->Named("Section " + std::to_string(i) + " of the long wall around the courtyard");
            Frames(2);
        }

        static ImVec2 FileMenu() { return ImVec2(20.0f, ImGui::GetFrameHeight() / 2.0f); }

        // Closes whatever menu is open with a click on the empty end of the menu bar.
        void CloseMenus() { ClickAt(ImVec2(width - 40.0f, ImGui::GetFrameHeight() / 2.0f)); }

        ImVec2 OutlinerNode(u32 entity, u32 row)
        {
            const std::string label = corvane::editor::EntityNodeId("Props", row, row + 1, entity);
            return Locate("##EntityInspectorDetails", [label](const ImGuiWindow* tree) { return WidgetId(tree, {}, label); }, 40.0f);
        }

        // A point of a menu item (its middle, or a few pixels above or below it) with a row of
        // the outliner behind it, found with the menus closed: a click there that misses the menu
        // selects the row. (-1, -1) when there is none.
        ImVec2 OverARow(ImVec2 item_middle)
        {
            for (const float down : {0.0f, 4.0f, -4.0f})
            {
                mouse = ImVec2(item_middle.x, item_middle.y + down);
                Frame();
                const ImGuiContext& context = *ImGui::GetCurrentContext();
                if (context.HoveredId != 0 && context.HoveredWindow && std::string(context.HoveredWindow->Name).find("##EntityInspectorDetails") != std::string::npos)
                    return mouse;
            }
            return {-1.0f, -1.0f};
        }

        // A point of item `index` of the File menu.
        ImVec2 FileMenuItem(int index)
        {
            ClickAt(FileMenu());
            const ImVec2 item = MenuItemCentre("##Menu_00", index);
            CloseMenus();
            return OverARow(item);
        }

        // Quick clicks (X's button, place) sent to the window 0.15 s apart, all before the next
        // frame; the pointer stays at the last.
        void ClickWithinOneFrame(const std::vector<std::pair<unsigned int, ImVec2>>& clicks)
        {
            ed->input_hook = nullptr;
            ImGui::GetIO().MouseDown[0] = ImGui::GetIO().MouseDown[1] = false;
            Display* display = glfwGetX11Display();
            const ::Window x_window = glfwGetX11Window(window);
            Time now = 1000;
            for (const auto& [button, at] : clicks)
            {
                const int x = static_cast<int>(at.x), y = static_cast<int>(at.y);
                XWarpPointer(display, 0, x_window, 0, 0, 0, 0, x, y);
                x11::Button(display, x_window, button, true, now, x, y);
                x11::Button(display, x_window, button, false, now + 40, x, y);
                now += 150;
            }
            Frames(10);
        }

        bool AnySelected() const { return ed->selected_archetype != nullptr; }
    };

    TEST_F(clicks_within_a_frame, FileThenSaveSavesTheScene)
    {
        ASSERT_TRUE(ed->SaveAs(w->Path("Level"), "Level"));
        const ImVec2 save = FileMenuItem(2);
        ASSERT_GE(save.x, 0.0f) << "no row of the outliner lies behind Save";
        w->Named("Gate");

        ClickWithinOneFrame({{left_button, FileMenu()}, {left_button, save}});
        EXPECT_FALSE(AnySelected()) << "the click reached the outliner behind the menu";
        serial_test::scene_world loaded;
        ASSERT_TRUE(corvane::serial::LoadScene(loaded.world, w->Path("Level.json"), w->Path("Level/Level_EntityInfo.json")));
        EXPECT_EQ(serial_test::WorldDifference(w->world, loaded.world), "") << "the scene saved holds the entity made since";
    }

    TEST_F(clicks_within_a_frame, FileThenSaveSceneAsOpensItsDialog)
    {
        const ImVec2 save_as = FileMenuItem(3);
        ASSERT_GE(save_as.x, 0.0f) << "no row of the outliner lies behind Save Scene As...";

        ClickWithinOneFrame({{left_button, FileMenu()}, {left_button, save_as}});
        EXPECT_FALSE(AnySelected()) << "the click reached the outliner behind the menu";
        const ImGuiWindow* dialog = Window(imgui_system::save_scene_label);
        ASSERT_NE(dialog, nullptr) << "no dialog opened";
        EXPECT_TRUE(dialog->WasActive);
    }

    TEST_F(clicks_within_a_frame, TheOutlinersRightClickThenDeleteAsksItsQuestion)
    {
        const ImVec2 node = OutlinerNode(crate, crate_row);
        ASSERT_GE(node.x, 0.0f);
        ClickAt(node, 1);
        const ImVec2 delete_middle = Locate("##Popup_", [](const ImGuiWindow* popup) { return WidgetId(popup, {}, "\uF1F8Delete?"); }, 30.0f);
        ASSERT_GE(delete_middle.x, 0.0f);
        CloseMenus();
        const ImVec2 delete_item = OverARow(delete_middle);
        ASSERT_GE(delete_item.x, 0.0f) << "no row of the outliner lies behind Delete?";
        ASSERT_FALSE(AnySelected());

        ClickWithinOneFrame({{right_button, node}, {left_button, delete_item}});
        EXPECT_TRUE(ed->IsSelected(crate)) << "the click reached the outliner behind the menu, or the question is not the crate's";
        const ImGuiWindow* question = WindowNamed(" Delete?");
        ASSERT_NE(question, nullptr) << "no question asked";
        EXPECT_TRUE(question->WasActive);
        EXPECT_TRUE(corvane::editor::IsAlive(w->world, crate)) << "nothing goes before the answer";
    }
}
