#include "editor_window.h"

#include "components/core.h"
#include "components/hierarchy.h"
#include "components/spatial.h"
#include "editor/editor_widgets.h"
#include "editor/entity_edits.h"
#include "serialization/scene_file.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace
{
    using namespace editor_test;

    constexpr const char* outliner_tree = "##EntityInspectorDetails";
    constexpr const char* inspector_sections = "##EntitiesProperties";

    // The entity panels driven through the mouse and keyboard of a real window.
    struct panels_window : editor_window
    {
        u32 Entity(const std::string& text, std::vector<u64> extra = {})
        {
            extra.push_back(name::typedef_v.guid);
            extra.push_back(transform::typedef_v.guid);
            const u32 made = w->Create(w->Archetype(extra, "Props"));
            w->Find<name>(made)->Name = text;
            return made;
        }

        // A tree node's hidden id: the archetype's name, the row, the running number, the entity.
        static std::string NodeLabel(const std::string& archetype, u32 row, u32 running, u32 entity)
        {
            return corvane::editor::EntityNodeId(archetype, row, running, entity);
        }

        ImVec2 OutlinerNode(const std::string& label)
        {
            return Locate(outliner_tree, [label](const ImGuiWindow* tree) { return WidgetId(tree, {}, label); }, 40.0f);
        }

        // A property's input, to the right of its caption.
        ImVec2 PropertyInput(const std::string& section, const std::string& property)
        {
            const float x = ImGui::CalcTextSize(property.c_str()).x + ImGui::GetStyle().ItemSpacing.x + 12.0f;
            return Locate(inspector_sections, [section, property](const ImGuiWindow* sections) { return WidgetId(sections, {section, property}, "##" + property); }, x);
        }

        // The first field of a property's float-triple drag.
        ImVec2 VectorInput(const std::string& section, const std::string& property)
        {
            const float x = ImGui::CalcTextSize(property.c_str()).x + ImGui::GetStyle().ItemSpacing.x + 12.0f;
            return Locate(inspector_sections, [section, property](const ImGuiWindow* sections) {
                ImGuiID seed = WidgetId(sections, {section, property}, "##" + property);
                const int first = 0;
                seed = ImHashData(&first, sizeof(first), seed);
                return ImHashStr("", 0, seed);
            }, x);
        }

        // Press, move right in steps, release.
        void DragRight(ImVec2 from, float distance)
        {
            script.push_back([this, from](ImGuiIO& io) { io.MousePos = mouse = from; });
            script.push_back([](ImGuiIO& io) { io.MouseDown[0] = true; });
            for (float moved = 10.0f; moved <= distance; moved += 10.0f)
                script.push_back([this, from, moved](ImGuiIO& io) {
                    io.MousePos = mouse = {from.x + moved, from.y};
                    io.MouseDown[0] = true;
                });
            script.push_back([](ImGuiIO& io) { io.MouseDown[0] = false; });
            Play();
        }

        void Select(u32 entity, const std::string& label)
        {
            const ImVec2 node = OutlinerNode(label);
            ASSERT_GE(node.x, 0.0f) << label << " is not in the outliner";
            ClickAt(node);
            ASSERT_TRUE(ed->IsSelected(entity));
            ASSERT_FALSE(ed->selected_components.empty());
        }
    };

    TEST_F(panels_window, InspectorEditsChangeTheComponentAndSurviveSaveAndLoad)
    {
        const u32 crate = Entity("Crate");
        Frames(2);
        Select(crate, NodeLabel("Props", 0, 1, crate));

        const ImVec2 name_field = PropertyInput("Name", "Name");
        ASSERT_GE(name_field.x, 0.0f);
        ClickAt(name_field);
        SelectAllText();
        Type("Barrel");
        EXPECT_EQ(w->Find<name>(crate)->Name, "Crate") << "a text field commits on Enter only";
        PressEnter();
        EXPECT_EQ(w->Find<name>(crate)->Name, "Barrel");

        const ImVec2 position = VectorInput("Transform", "Position");
        ASSERT_GE(position.x, 0.0f);
        DragRight(position, 60.0f);
        const float moved = w->Find<transform>(crate)->Position.x;
        EXPECT_GT(moved, 1.0f);
        SaveScreenshot(Frame(), "panels_inspector_edit.png");

        ASSERT_TRUE(ed->SaveAs(w->Path("Edited.json"), "Edited.json"));
        serial_test::scene_world loaded;
        ASSERT_TRUE(corvane::serial::LoadScene(loaded.world, w->Path("Edited.json"), w->Path("Edited/Edited_EntityInfo.json")));
        EXPECT_EQ(serial_test::WorldDifference(w->world, loaded.world), "");
        EXPECT_EQ(loaded.Find<name>(crate)->Name, "Barrel");
        EXPECT_EQ(loaded.Find<transform>(crate)->Position.x, moved);
    }

    TEST_F(panels_window, EditingAPrefabInTheInspectorReachesItsInstances)
    {
        const u32 source = w->world.CreateBlankPrefab()->GlobalIndex;
        const auto& record = w->world.archetype_manager.Entities()[source];
        const u32 follower = record.archetype->InstantiatePrefab(record.PoolDetails.PoolIndex);
        const u32 overrider = record.archetype->InstantiatePrefab(record.PoolDetails.PoolIndex);
        w->Find<reference_prefab>(overrider)->ModifiedComponents.insert(transform::typedef_v.guid);
        Frames(2);

        ed->SelectEntity(source);
        const ImVec2 position = VectorInput("Transform", "Position");
        ASSERT_GE(position.x, 0.0f);
        DragRight(position, 50.0f);
        const float moved = w->Find<transform>(source)->Position.x;
        EXPECT_GT(moved, 1.0f);
        EXPECT_EQ(w->Find<transform>(follower)->Position.x, moved);
        EXPECT_EQ(w->Find<transform>(overrider)->Position.x, 0.0f);
        EXPECT_TRUE(corvane::test::WorldIsConsistent(w->world));
    }

    TEST_F(panels_window, OutlinerListsUnnamedEntitiesAndNoPrefabsAndClickingSelects)
    {
        const u32 bare = w->Create(w->Archetype({transform::typedef_v.guid}, "Bare"));
        const u32 holder = Entity("Holder", {parent::typedef_v.guid});
        const u32 crate = Entity("Crate");
        ASSERT_TRUE(corvane::editor::AttachChild(w->world, crate, holder));
        w->world.CreateBlankPrefab();
        Frames(2);

        EXPECT_EQ(corvane::editor::NameOf(w->world, bare), "Unnamed Entity") << "named on the first frame the outliner saw it";
        EXPECT_TRUE(corvane::test::WorldIsConsistent(w->world));

        const auto& holder_record = w->world.archetype_manager.Entities()[holder];
        u32 running = 0;
        for (const auto& archetype : w->world.archetype_manager.Archetypes())
        {
            if (archetype.get() == holder_record.archetype) break;
            running += archetype->Pool(0).RowCount();
        }
        const std::string holder_label = NodeLabel(holder_record.archetype->Name(), holder_record.PoolDetails.PoolIndex, running + holder_record.PoolDetails.PoolIndex + 1, holder);

        // The child is drawn below its open parent, under a running number of its own.
        const auto& child_record = w->world.archetype_manager.Entities()[crate];
        const std::string child_label = NodeLabel(child_record.archetype->Name(), child_record.PoolDetails.PoolIndex, 1, crate);
        const ImVec2 child_node = Locate(outliner_tree, [&](const ImGuiWindow* tree) { return WidgetId(tree, {holder_label}, child_label); }, 60.0f);
        ASSERT_GE(child_node.x, 0.0f);
        ClickAt(child_node);
        EXPECT_TRUE(ed->IsSelected(crate));

        // While playing, a top-level node is not selectable; a child node still is.
        ed->ClearSelection();
        ed->edit_mode_requested = false;
        const ImVec2 holder_node = OutlinerNode(holder_label);
        ASSERT_GE(holder_node.x, 0.0f);
        ClickAt(holder_node);
        EXPECT_FALSE(ed->IsSelected(holder));
        ClickAt(child_node);
        EXPECT_TRUE(ed->IsSelected(crate));
        SaveScreenshot(Frame(), "panels_outliner.png");
    }

    TEST_F(panels_window, DeletingThroughTheConfirmationRemovesTheEntityAndClearsTheSelection)
    {
        w->world.system_manager.RegisterEventSystems(w->world);
        const u32 crate = Entity("Crate");
        const u32 ramp = Entity("Ramp");
        Frames(2);
        Select(crate, NodeLabel("Props", 0, 1, crate));

        // Right click opens the node's menu; its last item asks to delete.
        const ImVec2 node = OutlinerNode(NodeLabel("Props", 0, 1, crate));
        ClickAt(node, 1);
        const ImGuiWindow* menu = WindowNamed("##Popup_");
        ASSERT_NE(menu, nullptr);
        ASSERT_TRUE(menu->WasActive);
        const ImVec2 delete_item = Locate("##Popup_", [](const ImGuiWindow* popup) { return WidgetId(popup, {}, "\uF1F8Delete?"); }, 30.0f);
        ASSERT_GE(delete_item.x, 0.0f);
        ClickAt(delete_item);
        Frames(2);
        const ImGuiWindow* dialog = WindowNamed(" Delete?");
        ASSERT_NE(dialog, nullptr);
        ASSERT_TRUE(dialog->WasActive);
        SaveScreenshot(Frame(), "panels_delete_dialog.png");
        EXPECT_TRUE(corvane::editor::IsAlive(w->world, crate)) << "nothing goes before the answer";

        const ImVec2 yes = Locate(" Delete?", [](const ImGuiWindow* popup) { return WidgetId(popup, {}, "Yes"); }, ImGui::GetStyle().WindowPadding.x + 8.0f);
        ASSERT_GE(yes.x, 0.0f);
        ClickAt(yes);
        EXPECT_FALSE(corvane::editor::IsAlive(w->world, crate));
        EXPECT_TRUE(corvane::editor::IsAlive(w->world, ramp));
        EXPECT_EQ(ed->selected_archetype, nullptr);
        EXPECT_TRUE(ed->selected_components.empty());
        EXPECT_TRUE(corvane::test::WorldIsConsistent(w->world));
    }
}
