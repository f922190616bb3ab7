/*
 * Drives the editor's outliner, inspector and prefab panels with scripted mouse and keyboard
 * input, then checks the components in the world behind them. A test builds entities through w,
 * runs frames so the panels are drawn, finds a widget by rebuilding its ImGui id, and clicks or
 * types there. Input steps queue up in script and are played one per frame, with mouse holding the
 * last pointer position. Because ids hash the labels and indices above a widget, the lookups must
 * follow the same nesting as the panels. Many tests end by checking that the world is still
 * consistent, and some save the scene and load it again.
 */
#include "editor_window.h"

#include "components/core.h"
#include "components/dialogue.h"
#include "components/hierarchy.h"
#include "components/interface.h"
#include "components/spatial.h"
#include "assets/asset_manager.h"
#include "components/path.h"
#include "components/rendering.h"
#include "editor/component_editors.h"
#include "editor/editor_widgets.h"
#include "editor/entity_edits.h"
#include "serialization/scene_file.h"

#include <gtest/gtest.h>

#include "platform/x11_input.h"

#include <algorithm>
#include <functional>
#include <set>
#include <string>

extern "C" Display* glfwGetX11Display(void);
extern "C" ::Window glfwGetX11Window(GLFWwindow* window);

namespace
{
    using namespace editor_test;
    namespace x11 = platform_test::x11;

    constexpr const char* outliner_tree = "##EntityInspectorDetails";
    constexpr const char* inspector_sections = "##EntitiesProperties";

    // The entity panels driven through the mouse and keyboard of a real window.
    struct panels_window : editor_window
    {
        // The name and transform guids are added to whatever the test asks for, and the archetype
        // is called "Props", which is why the node labels in the tests start with that. The first
        // entity of a fresh world gets row 0 and running number 1.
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

        // The label is hashed directly under the tree window, so this finds top-level nodes. A
        // child's id also contains its parent's label and has to be located with that label in the
        // path. A negative x in the result means the node was not found.
        ImVec2 OutlinerNode(const std::string& label)
        {
            return Locate(outliner_tree, [label](const ImGuiWindow* tree) { return WidgetId(tree, {}, label); }, 40.0f);
        }

        // A property's input, to the right of its caption.
        ImVec2 PropertyInput(const std::string& section, const std::string& property)
        {
            // The caption is drawn first and the input follows on the same line, so the click has
            // to go past the text width and the item spacing; 12 more pixels land inside the
            // field.
            const float x = ImGui::CalcTextSize(property.c_str()).x + ImGui::GetStyle().ItemSpacing.x + 12.0f;
            return Locate(inspector_sections, [section, property](const ImGuiWindow* sections) { return WidgetId(sections, {section, property}, "##" + property); }, x);
        }

        // The first field of a property's float-triple drag.
        ImVec2 VectorInput(const std::string& section, const std::string& property)
        {
            const float x = ImGui::CalcTextSize(property.c_str()).x + ImGui::GetStyle().ItemSpacing.x + 12.0f;
            return Locate(inspector_sections, [section, property](const ImGuiWindow* sections) {
                // ImGui gives the parts of a multi-value drag ids made from the label, then the
                // part's index, then the part's own label. The chain is rebuilt in that order; an
                // index of 1 in place of 0 would address Y.
                ImGuiID seed = WidgetId(sections, {section, property}, "##" + property);
                const int first = 0;
                seed = ImHashData(&first, sizeof(first), seed);
                return ImHashStr("", 0, seed);
            }, x);
        }

        // Press, move right in steps, release.
        void DragRight(ImVec2 from, float distance)
        {
            // The pointer arrives one step before the button goes down, so the press falls on a
            // field that is already hovered.
            script.push_back([this, from](ImGuiIO& io) { io.MousePos = mouse = from; });
            script.push_back([](ImGuiIO& io) { io.MouseDown[0] = true; });
            // A distance of 60 gives six moves, at +10 up to +60. A distance below 10 gives no
            // move, and the drag becomes a plain click.
            for (float moved = 10.0f; moved <= distance; moved += 10.0f)
                script.push_back([this, from, moved](ImGuiIO& io) {
                    io.MousePos = mouse = {from.x + moved, from.y};
                    io.MouseDown[0] = true;
                });
            script.push_back([](ImGuiIO& io) { io.MouseDown[0] = false; });
            Play();
        }

        // Selects by a real click in the outliner, then makes sure the selection has components to
        // show in the inspector. A failed ASSERT leaves this helper, not the calling test, which
        // runs on with the failure recorded.
        void Select(u32 entity, const std::string& label)
        {
            const ImVec2 node = OutlinerNode(label);
            ASSERT_GE(node.x, 0.0f) << label << " is not in the outliner";
            ClickAt(node);
            ASSERT_TRUE(ed->IsSelected(entity));
            ASSERT_FALSE(ed->selected_components.empty());
        }
    };

    // Follows one text edit and one drag from the widget to the component, then to the saved files
    // and back into a second world.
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
        // The result depends on the drag speed of the field, so the test asks for a visible change
        // here and keeps the exact value to compare after loading.
        const float moved = w->Find<transform>(crate)->Position.x;
        EXPECT_GT(moved, 1.0f);
        SaveScreenshot(Frame(), "panels_inspector_edit.png");

        ASSERT_TRUE(ed->SaveAs(w->Path("Edited.json"), "Edited.json"));
        serial_test::scene_world loaded;
        // The entity data is read from a second file, in a folder named after the scene:
        // Edited.json goes with Edited/Edited_EntityInfo.json.
        ASSERT_TRUE(corvane::serial::LoadScene(loaded.world, w->Path("Edited.json"), w->Path("Edited/Edited_EntityInfo.json")));
        // The difference comes back as text, so an empty string means equal worlds and a failure
        // prints what differs.
        EXPECT_EQ(serial_test::WorldDifference(w->world, loaded.world), "");
        EXPECT_EQ(loaded.Find<name>(crate)->Name, "Barrel");
        // This is an exact comparison of floats: the file must hold enough digits to give back the
        // same value, and the entity must keep its index.
        EXPECT_EQ(loaded.Find<transform>(crate)->Position.x, moved);
    }

    // A name typed into the Inspector and left any way but Enter: kept when left by a click
    // (on the Inspector's empty space, on another entity in the Outliner, which shows that
    // entity before the Inspector draws again, or on a panel drawn after the Inspector) by the
    // end of the click's frame, before the next frame's Play or Save; put back by Escape.
    struct left_name_case
    {
        const char* name;
        enum { empty_inspector_space, other_entity, later_panel, escape } leave;
        // The name the component must hold after the field is left: the typed one for the three
        // clicks, the old one for Escape.
        const char* kept;
    };

    // GoogleTest finds this by argument type and prints the case's name in failures in place of
    // the raw bytes of the struct.
    void PrintTo(const left_name_case& c, std::ostream* out) { *out << c.name; }

    // The fixture is already a GoogleTest test class, so the parameter comes in through
    // WithParamInterface; deriving from TestWithParam would bring in a second Test base.
    struct left_name : panels_window, ::testing::WithParamInterface<left_name_case>
    {
    };

    // Each case types over Ledge's name, leaves the field in its own way and compares the
    // component at several moments: while typing, after leaving, after the field has been drawn
    // again, and after a save and load.
    TEST_P(left_name, ANameLeftByAClickIsKeptAndSavedAndEscapePutsTheOldOneBack)
    {
        const left_name_case c = GetParam();
        // Both entities have the same components and so share the "Props" archetype: Ledge is row
        // 0 with running number 1, Crate is row 1 with running number 2.
        const u32 ledge = Entity("Ledge", {mesh::typedef_v.guid});
        const u32 crate = Entity("Crate", {mesh::typedef_v.guid});
        Frames(2);
        Select(ledge, NodeLabel("Props", 0, 1, ledge));

        const ImVec2 name_field = PropertyInput("Name", "Name");
        ASSERT_GE(name_field.x, 0.0f);
        ClickAt(name_field);
        SelectAllText();
        Type("LedgeQZ");
        ASSERT_EQ(w->Find<name>(ledge)->Name, "Ledge") << "nothing is committed while the name is typed";
        if (c.leave == left_name_case::escape)
        {
            // Key down and key up are separate steps, so that one frame sees the key held; set and
            // cleared in the same frame, it would go unnoticed.
            script.push_back([](ImGuiIO& io) { io.KeysDown[GLFW_KEY_ESCAPE] = true; });
            script.push_back([](ImGuiIO& io) { io.KeysDown[GLFW_KEY_ESCAPE] = false; });
            Play();
        }
        else
        {
            // Starts out as "not found", in the same way Locate reports it, so the check below
            // catches a case that set no point as well as a node that isn't there.
            ImVec2 point{-1.0f, -1.0f};
            if (c.leave == left_name_case::other_entity) point = OutlinerNode(NodeLabel("Props", 1, 2, crate));
            const ImGuiWindow* sections = WindowNamed(inspector_sections);
            const ImGuiWindow* console = Window("Console");
            ASSERT_NE(sections, nullptr);
            ASSERT_NE(console, nullptr);
            // The point is centred and 10 pixels above the bottom edge, below the drawn sections,
            // so the click leaves the field without hitting another widget.
            if (c.leave == left_name_case::empty_inspector_space)
                point = {sections->Pos.x + sections->Size.x / 2.0f, sections->Pos.y + sections->Size.y - 10.0f};
            // Half a frame height below the console's top edge is the middle of its title or tab
            // bar, which is one frame height tall.
            if (c.leave == left_name_case::later_panel) point = {console->Pos.x + console->Size.x / 2.0f, console->Pos.y + ImGui::GetFrameHeight() / 2.0f};
            ASSERT_GE(point.x, 0.0f);
            // The click is taken apart here. Two frames play the move and the press, and the name
            // is checked while the button is still down, so a commit that waited for the release
            // or for a later frame would fail.
            script.push_back([this, point](ImGuiIO& io) { io.MousePos = mouse = point; });
            script.push_back([](ImGuiIO& io) { io.MouseDown[0] = true; });
            Frames(2);
            EXPECT_EQ(w->Find<name>(ledge)->Name, c.kept) << "kept by the end of the frame the click was made in";
            script.push_back([](ImGuiIO& io) { io.MouseDown[0] = false; });
            Play();
            if (c.leave == left_name_case::other_entity) EXPECT_TRUE(ed->IsSelected(crate));
        }
        // ImGui reports 0 when no widget is active.
        EXPECT_EQ(ImGui::GetActiveID(), 0u) << "the field is left";
        EXPECT_EQ(w->Find<name>(ledge)->Name, c.kept);
        EXPECT_EQ(w->Find<name>(crate)->Name, "Crate") << "the entity shown when the field was left keeps its name";
        // Drawing the field again must not bring an old text buffer back into the component, so
        // the name is checked once more after three further frames.
        Frames(3);
        EXPECT_EQ(w->Find<name>(ledge)->Name, c.kept) << "kept once the field is drawn again";

        ASSERT_TRUE(ed->SaveAs(w->Path("Renamed.json"), "Renamed.json"));
        serial_test::scene_world loaded;
        ASSERT_TRUE(corvane::serial::LoadScene(loaded.world, w->Path("Renamed.json"), w->Path("Renamed/Renamed_EntityInfo.json")));
        EXPECT_EQ(loaded.Find<name>(ledge)->Name, c.kept);
        EXPECT_EQ(loaded.Find<name>(crate)->Name, "Crate");
    }

    // The last argument turns the case's name into part of the test's name. GoogleTest wants such
    // names unique and made of plain letters, digits and underscores, hence no spaces in them.
    INSTANTIATE_TEST_SUITE_P(Leaving, left_name,
                             ::testing::Values(left_name_case{"ByAClickOnTheInspectorsEmptySpace", left_name_case::empty_inspector_space, "LedgeQZ"},
                                               left_name_case{"ByAClickOnAnotherEntity", left_name_case::other_entity, "LedgeQZ"},
                                               left_name_case{"ByAClickOnAPanelDrawnAfterTheInspector", left_name_case::later_panel, "LedgeQZ"},
                                               left_name_case{"WithEscape", left_name_case::escape, "Ledge"}),
                             [](const auto& info) { return std::string(info.param.name); });

    // A click, then "4" (which a drag does not take), Tab, "7", Tab, "9", Return: the numbers
    // land after the field clicked, or nowhere when no field was, never in the Inspector's first
    // field out of the user's reach.
    struct tab_case
    {
        const char* name;
        bool click_position_x; // or the Inspector's empty space
        // The expected position once the keys have been typed.
        corvane::Vector3f position;
    };

    void PrintTo(const tab_case& c, std::ostream* out) { *out << c.name; }

    struct tab_after_click : panels_window, ::testing::WithParamInterface<tab_case>
    {
        // Down and up take a frame each, so one call moves the focus by a single field.
        void Tab()
        {
            script.push_back([](ImGuiIO& io) { io.KeysDown[GLFW_KEY_TAB] = true; });
            script.push_back([](ImGuiIO& io) { io.KeysDown[GLFW_KEY_TAB] = false; });
            Play();
        }
    };

    // The keys are spread over several frames here. Besides the position, the test compares the
    // neighbouring fields, since a Tab that jumped to the wrong place would leave its number in
    // one of them.
    TEST_P(tab_after_click, TabGoesOnFromTheClickedFieldOrNowhere)
    {
        const tab_case c = GetParam();
        const u32 ledge = Entity("Ledge", {mesh::typedef_v.guid});
        // Distinct non-zero values make a stray write or a reset visible on any axis. They are
        // sums of powers of two, so comparing them exactly below is sound.
        w->Find<transform>(ledge)->Offset = {0.5f, 0.25f, 0.125f};
        w->Find<mesh>(ledge)->ShadowBias = 1;
        Frames(2);
        Select(ledge, NodeLabel("Props", 0, 1, ledge));
        // This has to be a copy: a reference would follow the component and compare it with
        // itself.
        const ::mesh mesh_before = *w->Find<mesh>(ledge);

        if (c.click_position_x)
        {
            const ImVec2 position = VectorInput("Transform", "Position");
            ASSERT_GE(position.x, 0.0f);
            ClickAt(position);
        }
        else
        {
            const ImGuiWindow* sections = WindowNamed(inspector_sections);
            ASSERT_NE(sections, nullptr);
            ClickAt({sections->Pos.x + sections->Size.x / 2.0f, sections->Pos.y + sections->Size.y - 10.0f});
        }
        Type("4");
        Tab();
        Type("7");
        Tab();
        Type("9");
        PressEnter();
        Frames(2);

        EXPECT_EQ(w->Find<name>(ledge)->Name, "Ledge");
        const ::mesh& mesh_after = *w->Find<mesh>(ledge);
        EXPECT_EQ(mesh_after.ShadowBias, mesh_before.ShadowBias);
        EXPECT_EQ(mesh_after.CastShadow, mesh_before.CastShadow);
        EXPECT_EQ(mesh_after.Active, mesh_before.Active);
        EXPECT_EQ(mesh_after.Model, mesh_before.Model);
        EXPECT_EQ(mesh_after.Texture, mesh_before.Texture);
        const transform& moved = *w->Find<transform>(ledge);
        EXPECT_EQ(moved.Offset.x, 0.5f);
        EXPECT_EQ(moved.Offset.y, 0.25f);
        EXPECT_EQ(moved.Offset.z, 0.125f);
        EXPECT_EQ(moved.Position.x, c.position.x);
        EXPECT_EQ(moved.Position.y, c.position.y);
        EXPECT_EQ(moved.Position.z, c.position.z);
    }

    // With Position X clicked, "4" is not taken and X stays 0, the first Tab goes to Y, which gets
    // 7, the second to Z, which gets 9, and Return ends the entry. With empty space clicked there
    // is no field to go on from, so the position stays at zero.
    INSTANTIATE_TEST_SUITE_P(Clicks, tab_after_click,
                             ::testing::Values(tab_case{"OnPositionX", true, {0.0f, 7.0f, 9.0f}},
                                               tab_case{"OnTheInspectorsEmptySpace", false, {0.0f, 0.0f, 0.0f}}),
                             [](const auto& info) { return std::string(info.param.name); });

    // The same keys typed quicker than one slow frame, through the window's own events: a field
    // that Tab makes active takes no keys in the frame it becomes active in, so they wait for it.
    TEST_F(tab_after_click, KeysTypedWithTabsBetweenTwoFramesLandInTheFieldsAfterTheClickedOne)
    {
        const u32 ledge = Entity("Ledge", {mesh::typedef_v.guid});
        Frames(2);
        Select(ledge, NodeLabel("Props", 0, 1, ledge));
        const ImVec2 position = VectorInput("Transform", "Position");
        ASSERT_GE(position.x, 0.0f);
        ClickAt(position);

        // With the hook removed, the scripted steps no longer supply the input and the frames take
        // it from the window's own event queue.
        ed->input_hook = nullptr;
        Display* display = glfwGetX11Display();
        // The leading colons pick the X11 window type; the bare name is also that of the helper
        // that looks up a panel.
        const ::Window x_window = glfwGetX11Window(window);
        // Six keys, each with a press and a release, make twelve events sent before the next frame
        // runs. That puts the Tabs and the digits together in the queue, which is the situation
        // under test.
        for (const KeySym key : {XK_4, XK_Tab, XK_7, XK_Tab, XK_9, XK_Return})
        {
            x11::Key(display, x_window, key, true);
            x11::Key(display, x_window, key, false);
        }
        // The waiting keys are handed on over several frames, so the test runs well more frames
        // than there are keys.
        Frames(30);

        // This test never sets the shadow bias, so 1 is the value the mesh started with.
        EXPECT_EQ(w->Find<mesh>(ledge)->ShadowBias, 1);
        EXPECT_EQ(w->Find<name>(ledge)->Name, "Ledge");
        const transform& moved = *w->Find<transform>(ledge);
        EXPECT_EQ(moved.Offset, (corvane::Vector3f{0.0f, 0.0f, 0.0f}));
        EXPECT_EQ(moved.Position, (corvane::Vector3f{0.0f, 7.0f, 9.0f}));
        EXPECT_EQ(ImGui::GetActiveID(), 0u) << "Return ended the last field";
    }

    // Two instances of one prefab are compared: the follower takes over the new position, while
    // the overrider, whose transform is marked as modified, keeps its own.
    TEST_F(panels_window, EditingAPrefabInTheInspectorReachesItsInstances)
    {
        const u32 source = w->world.CreateBlankPrefab()->GlobalIndex;
        const auto& record = w->world.archetype_manager.Entities()[source];
        // An instance is made from the prefab's row within its archetype, not from its global
        // index, so both are read from the entity's record.
        const u32 follower = record.archetype->InstantiatePrefab(record.PoolDetails.PoolIndex);
        const u32 overrider = record.archetype->InstantiatePrefab(record.PoolDetails.PoolIndex);
        // Marking the component's guid is what makes it an override. The value itself is left
        // alone, so the overrider is expected to stay at 0.
        w->Find<reference_prefab>(overrider)->ModifiedComponents.insert(transform::typedef_v.guid);
        Frames(2);

        // Selected directly through the editor, because the outliner does not list prefabs.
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

    // Covers which entities the outliner shows and when a click on them selects. The world holds
    // an entity without a name, a parent with a child, and a prefab.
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
        // The outliner numbers its top-level nodes across archetypes. The sum of the pool 0 rows
        // in the archetypes before the holder's, plus its own row, plus 1, gives its number: with
        // one row before it and the holder at row 0, that is 0 + 1 + 0 + 1 = 2.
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
        // The holder's label comes first in the path because the child's id is hashed beneath it.
        // The larger offset of 60 allows for the deeper indent.
        const ImVec2 child_node = Locate(outliner_tree, [&](const ImGuiWindow* tree) { return WidgetId(tree, {holder_label}, child_label); }, 60.0f);
        ASSERT_GE(child_node.x, 0.0f);
        ClickAt(child_node);
        EXPECT_TRUE(ed->IsSelected(crate));

        // While playing, a top-level node is not selectable; a child node still is.
        ed->ClearSelection();
        // The editor counts as playing once edit mode is no longer requested. The selection was
        // cleared just before, so a selection seen below can only come from these clicks.
        ed->edit_mode_requested = false;
        const ImVec2 holder_node = OutlinerNode(holder_label);
        ASSERT_GE(holder_node.x, 0.0f);
        ClickAt(holder_node);
        EXPECT_FALSE(ed->IsSelected(holder));
        ClickAt(child_node);
        EXPECT_TRUE(ed->IsSelected(crate));
        SaveScreenshot(Frame(), "panels_outliner.png");
    }

    // Runs three menu items one after the other on the same two entities, so each step starts from
    // the world the one before left behind. The consistency checks in between show which step
    // broke it.
    TEST_F(panels_window, ContextMenusUnparentCloneAndMakePrefabs)
    {
        const u32 holder = Entity("Holder", {parent::typedef_v.guid});
        const u32 crate = Entity("Crate");
        ASSERT_TRUE(corvane::editor::AttachChild(w->world, crate, holder));
        Frames(2);
        ed->SelectEntity(holder);

        // The record is read anew at each call, because leaving a parent changes an entity's
        // components and with them its archetype and row. A label kept from before would no longer
        // match the node.
        const auto label_of = [this](u32 entity, u32 running) {
            const auto& record = w->world.archetype_manager.Entities()[entity];
            return NodeLabel(record.archetype->Name(), record.PoolDetails.PoolIndex, running, entity);
        };
        const auto menu_item = [this](const std::string& item) {
            // ImGui names popup windows "##Popup_" followed by an id, so the lookup goes by the
            // fixed part of the name.
            const ImVec2 at = Locate("##Popup_", [item](const ImGuiWindow* popup) { return WidgetId(popup, {}, item); }, 30.0f);
            ASSERT_GE(at.x, 0.0f) << item;
            ClickAt(at);
        };

        // The holder is the only top-level row: running number 1.
        const std::string holder_label = label_of(holder, 1);
        const std::string child_label = label_of(crate, 1);
        const ImVec2 child_node = Locate(outliner_tree, [&](const ImGuiWindow* tree) { return WidgetId(tree, {holder_label}, child_label); }, 60.0f);
        ASSERT_GE(child_node.x, 0.0f);
        // Button 1 is the right mouse button, which opens the node's menu.
        ClickAt(child_node, 1);
        // The symbol in front belongs to the label and so to the hashed id; the text must match
        // the menu's exactly.
        menu_item("\uF1F8UnParent?");
        EXPECT_EQ(w->Find<child>(crate), nullptr);
        EXPECT_TRUE(w->Find<parent>(holder)->ChildrenGID.empty());
        EXPECT_TRUE(ed->IsSelected(crate)) << "the inspector follows the freed child";
        ASSERT_TRUE(corvane::test::WorldIsConsistent(w->world));

        const auto& crate_record = w->world.archetype_manager.Entities()[crate];
        // The freed crate is now a top-level node, so its running number is counted across the
        // archetypes in the same way as any other top-level row.
        u32 running = 0;
        for (const auto& archetype : w->world.archetype_manager.Archetypes())
        {
            if (archetype.get() == crate_record.archetype) break;
            running += archetype->Pool(0).RowCount();
        }
        const ImVec2 crate_node = OutlinerNode(label_of(crate, running + crate_record.PoolDetails.PoolIndex + 1));
        ASSERT_GE(crate_node.x, 0.0f);
        ClickAt(crate_node, 1);
        menu_item("Clone Entity");
        // Holder, crate and the crate's clone.
        EXPECT_EQ(w->LiveCount(), 3u);
        ASSERT_TRUE(corvane::test::WorldIsConsistent(w->world));

        // The holder is still the first top-level row, so its running number of 1 holds after the
        // other two steps.
        const ImVec2 holder_node = OutlinerNode(label_of(holder, 1));
        ASSERT_GE(holder_node.x, 0.0f);
        ClickAt(holder_node, 1);
        menu_item("Create as Prefab");
        EXPECT_NE(w->Find<prefab>(holder), nullptr);
        EXPECT_TRUE(ed->IsSelected(holder));
        EXPECT_TRUE(corvane::test::WorldIsConsistent(w->world));
    }

    // Goes through the whole chain of right click, menu item, dialog and answer. The entity must
    // live until "Yes" is clicked, and the other entity must survive it.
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
        // ImGui keeps a popup's window object after it closes, so finding it is not enough;
        // WasActive tells whether it was shown in the last frame.
        const ImGuiWindow* menu = WindowNamed("##Popup_");
        ASSERT_NE(menu, nullptr);
        ASSERT_TRUE(menu->WasActive);
        const ImVec2 delete_item = Locate("##Popup_", [](const ImGuiWindow* popup) { return WidgetId(popup, {}, "\uF1F8Delete?"); }, 30.0f);
        ASSERT_GE(delete_item.x, 0.0f);
        ClickAt(delete_item);
        // The dialog is opened by the menu click and needs frames of its own before its window can
        // be found.
        Frames(2);
        const ImGuiWindow* dialog = WindowNamed(" Delete?");
        ASSERT_NE(dialog, nullptr);
        ASSERT_TRUE(dialog->WasActive);
        SaveScreenshot(Frame(), "panels_delete_dialog.png");
        EXPECT_TRUE(corvane::editor::IsAlive(w->world, crate)) << "nothing goes before the answer";

        // The button begins after the window's padding, and 8 pixels more put the click inside it.
        const ImVec2 yes = Locate(" Delete?", [](const ImGuiWindow* popup) { return WidgetId(popup, {}, "Yes"); }, ImGui::GetStyle().WindowPadding.x + 8.0f);
        ASSERT_GE(yes.x, 0.0f);
        ClickAt(yes);
        EXPECT_FALSE(corvane::editor::IsAlive(w->world, crate));
        EXPECT_TRUE(corvane::editor::IsAlive(w->world, ramp));
        // The selection refers to the deleted entity's archetype and components, so it must be
        // emptied along with the entity.
        EXPECT_EQ(ed->selected_archetype, nullptr);
        EXPECT_TRUE(ed->selected_components.empty());
        EXPECT_TRUE(corvane::test::WorldIsConsistent(w->world));
    }
}

namespace
{
    using namespace editor_test;

    struct prefabs_window : editor_window
    {
        // The prefab's node: its running number counts the archetypes of the list.
        ImVec2 PrefabNode(u32 prefab_index)
        {
            const auto& record = w->world.archetype_manager.Entities()[prefab_index];
            // The numbering differs from the outliner's: it counts archetypes, not rows, and
            // includes the prefab's own. Hence the increment before the comparison; a prefab in
            // the third archetype gets 3.
            u32 running = 0;
            for (const auto& archetype : w->world.archetype_manager.Archetypes())
            {
                ++running;
                if (archetype.get() == record.archetype) break;
            }
            const std::string label = corvane::editor::EntityNodeId(record.archetype->Name(), record.PoolDetails.PoolIndex, running, prefab_index);
            return Locate("Prefabs", [label](const ImGuiWindow* window) { return WidgetId(window, {}, label); }, 40.0f);
        }

        // Opens the node's menu and chooses an item.
        void ChooseFromMenu(ImVec2 node, const std::string& item)
        {
            ClickAt(node, 1);
            const ImVec2 at = Locate("##Popup_", [item](const ImGuiWindow* popup) { return WidgetId(popup, {}, item); }, 30.0f);
            ASSERT_GE(at.x, 0.0f) << item;
            ClickAt(at);
        }

        // Returns a copy, because removing the prefab takes away the component that holds the
        // list. An entity that is no prefab gives an empty list.
        std::vector<u32> InstancesOf(u32 prefab_index)
        {
            const prefab* source = w->Find<prefab>(prefab_index);
            return source ? std::vector<u32>(source->PrefabInstancesGID.begin(), source->PrefabInstancesGID.end()) : std::vector<u32>{};
        }
    };

    // Takes a prefab through its life in the panel: made from the empty list's menu, cloned twice,
    // then turned back into a plain entity along with its instances.
    TEST_F(prefabs_window, BlankPrefabsAreMadeClonedIntoTheSceneAndTurnedBack)
    {
        w->world.system_manager.RegisterEventSystems(w->world);
        Frames(2);
        // A right click on the empty list offers a blank prefab.
        const ImGuiWindow* prefabs = Window("Prefabs");
        ASSERT_NE(prefabs, nullptr);
        ClickAt({prefabs->Pos.x + prefabs->Size.x / 2.0f, prefabs->Pos.y + prefabs->Size.y - 20.0f}, 1);
        const ImVec2 add = Locate("##Popup_", [](const ImGuiWindow* popup) { return WidgetId(popup, {}, "Add Blank Prefab"); }, 30.0f);
        ASSERT_GE(add.x, 0.0f);
        ClickAt(add);
        ASSERT_EQ(w->LiveCount(), 1u);
        // The menu does not hand back the new index, so the whole index range is searched. Exactly
        // one entity is alive, which makes the match unambiguous.
        u32 source = corvane::entity::invalid_index;
        for (u32 g = 0; g < corvane::entity::max_entities; ++g)
            if (w->Find<prefab>(g)) source = g;
        ASSERT_NE(source, corvane::entity::invalid_index);
        EXPECT_EQ(corvane::editor::NameOf(w->world, source), "Unnamed Entity");

        const ImVec2 node = PrefabNode(source);
        ASSERT_GE(node.x, 0.0f);
        ClickAt(node);
        EXPECT_TRUE(ed->IsSelected(source));
        EXPECT_FALSE(ed->component_names.empty()) << "the hovered prefab's tooltip lists its components";

        // The same node position serves for the later menus too, since clones go into the scene
        // and not into the prefab list.
        ChooseFromMenu(node, "\uF0FE Clone Prefab");
        ChooseFromMenu(node, "\uF0FE Clone Prefab");
        const std::vector<u32> instances = InstancesOf(source);
        ASSERT_EQ(instances.size(), 2u);
        for (const u32 instance : instances) EXPECT_EQ(w->Find<reference_prefab>(instance)->PrefabGID, source);
        SaveScreenshot(Frame(), "panels_prefabs.png");
        EXPECT_TRUE(corvane::test::WorldIsConsistent(w->world));

        ChooseFromMenu(node, "Remove Prefab");
        // Removing the prefab deletes no entity: the source and its two instances stay alive and
        // lose only the components that tied them together.
        EXPECT_EQ(w->LiveCount(), 3u);
        for (const u32 former : {source, instances[0], instances[1]})
        {
            EXPECT_EQ(w->Find<prefab>(former), nullptr);
            EXPECT_EQ(w->Find<reference_prefab>(former), nullptr);
        }
        EXPECT_EQ(ed->selected_archetype, nullptr);
        EXPECT_TRUE(corvane::test::WorldIsConsistent(w->world));
    }

    TEST_F(prefabs_window, WhilePlayingAPrefabIsNeitherSelectedNorOffersAMenu)
    {
        const u32 source = w->world.CreateBlankPrefab()->GlobalIndex;
        ed->edit_mode_requested = false;
        Frames(2);
        const ImVec2 node = PrefabNode(source);
        ASSERT_GE(node.x, 0.0f);
        ClickAt(node);
        EXPECT_FALSE(ed->IsSelected(source));
        ClickAt(node, 1);
        const ImGuiWindow* menu = WindowNamed("##Popup_");
        // Either outcome means no menu: the popup window was never made, or it exists but was not
        // shown in the last frame.
        EXPECT_TRUE(menu == nullptr || !menu->WasActive);
    }

    // Adding or removing a component moves an entity to another archetype. Here that happens to a
    // prefab and its instance together, so both are checked after each change.
    TEST_F(prefabs_window, AComponentAddedAndRemovedThroughTheInspectorKeepsTheWorldWhole)
    {
        const u32 source = w->world.CreateBlankPrefab()->GlobalIndex;
        const auto& record = w->world.archetype_manager.Entities()[source];
        const u32 instance = record.archetype->InstantiatePrefab(record.PoolDetails.PoolIndex);
        Frames(2);
        ed->SelectEntity(source);
        Frames(1);

        const ImGuiWindow* inspector = Window("Property Inspector");
        ASSERT_NE(inspector, nullptr);
        // Returns a function that computes the combo's id within whichever window it is given, in
        // the form Locate expects.
        const auto combo = [](const char* label) {
            return [label](const ImGuiWindow* window) { return WidgetId(window, {}, label); };
        };
        const auto choose = [&](const char* combo_label, const char* entry) {
            // The remove combo is clicked further along, 160 pixels in against 30 for the add
            // combo.
            const ImVec2 at = Locate("Property Inspector", combo(combo_label), std::string(combo_label) == "##AddComponents" ? 30.0f : 160.0f);
            ASSERT_GE(at.x, 0.0f) << combo_label;
            ClickAt(at);
            // The entries live in a popup window of their own, which ImGui names "##Combo_" plus a
            // number, so they are looked up there and not in the inspector.
            const ImVec2 item = Locate("##Combo_", [entry](const ImGuiWindow* popup) { return WidgetId(popup, {}, entry); }, 20.0f);
            ASSERT_GE(item.x, 0.0f) << entry;
            ClickAt(item);
        };

        choose("##AddComponents", "Timer");
        ASSERT_NE(w->Find<timer>(source), nullptr);
        EXPECT_NE(w->Find<timer>(instance), nullptr) << "the instance follows its prefab";
        EXPECT_TRUE(ed->IsSelected(source));
        EXPECT_TRUE(corvane::test::WorldIsConsistent(w->world));

        choose("##RemoveComponent", "Timer");
        EXPECT_EQ(w->Find<timer>(source), nullptr);
        EXPECT_EQ(w->Find<timer>(instance), nullptr);
        EXPECT_TRUE(corvane::test::WorldIsConsistent(w->world));
    }
}

namespace
{
    using namespace editor_test;

    // The choice lists of the component editors, over an asset manager of the test's own.
    struct editors_window : panels_window
    {
        // The fixture owns the manager; the editor holds a plain pointer to it.
        std::unique_ptr<corvane::asset_manager> assets;

        void SetUp() override
        {
            // The base set-up comes first because it creates the editor that the manager is
            // attached to at the end.
            editor_window::SetUp();
            assets = std::make_unique<corvane::asset_manager>();
            for (const char* model : {"Crate", "Barrel", "Ramp"}) assets->models[model] = {};
            assets->models["Ramp"].animations["Fold"].bones["Hinge"] = {};
            assets->textures["Wood"] = 0;
            ed->assets = assets.get();
        }

        void TearDown() override
        {
            // The editor lets go of the manager before it is freed, so that closing the window
            // can't reach a dead object. The check covers a set-up that stopped before there was
            // an editor.
            if (ed) ed->assets = nullptr;
            assets.reset();
            editor_window::TearDown();
        }

        // Opens a combo of the inspector and picks the entry at `index` of its list.
        void Pick(const std::string& section, const char* combo, const std::string& entry, int index)
        {
            const ImVec2 at = Locate(inspector_sections, [section, combo](const ImGuiWindow* sections) { return WidgetId(sections, {section}, combo); }, 30.0f);
            ASSERT_GE(at.x, 0.0f) << combo;
            ClickAt(at);
            // These lists hash the entry's index before its text, so both must be right: "Barrel"
            // with the index of "Ramp" gives an id that no entry has.
            const ImVec2 item = Locate("##Combo_", [entry, index](const ImGuiWindow* popup) {
                return ImHashStr(entry.c_str(), entry.size(), ImHashData(&index, sizeof(index), popup->ID));
            }, 20.0f);
            ASSERT_GE(item.x, 0.0f) << entry;
            ClickAt(item);
        }
    };
}

namespace
{
    // Changes a prefab's mesh through two pickers and expects its instance to follow both times.
    TEST_F(editors_window, PickedModelsAndTexturesReachThePrefabsInstances)
    {
        const u32 source = w->world.CreateBlankPrefab()->GlobalIndex;
        // The mesh is added before the prefab is instantiated, so the instance starts out with one
        // as well.
        ASSERT_TRUE(corvane::editor::AddComponent(w->world, source, *w->world.component_manager.FindInfo(mesh::typedef_v.guid)));
        w->Find<mesh>(source)->Model = "Crate";
        const auto& record = w->world.archetype_manager.Entities()[source];
        const u32 instance = record.archetype->InstantiatePrefab(record.PoolDetails.PoolIndex);
        Frames(2);
        ed->SelectEntity(source);
        Frames(1);

        // Models in byte order without the current one: the built-in ones, "Barrel", "Ramp".
        const std::vector<std::string> offered = corvane::editor::SortedNamesExcept(assets->models, "Crate");
        // The position is searched for because the built-in models share the list. A missing name
        // gives the list's size, which the next check rejects.
        const int barrel = static_cast<int>(std::find(offered.begin(), offered.end(), "Barrel") - offered.begin());
        ASSERT_LT(barrel, static_cast<int>(offered.size()));
        Pick("Mesh", "##ModelMeshes", "Barrel", barrel);
        EXPECT_EQ(w->Find<mesh>(source)->Model, "Barrel");
        EXPECT_EQ(w->Find<mesh>(instance)->Model, "Barrel");

        Pick("Mesh", "##ModelTexture", "Wood", 0);
        EXPECT_EQ(w->Find<mesh>(source)->Texture, "Wood");
        EXPECT_EQ(w->Find<mesh>(instance)->Texture, "Wood");
        SaveScreenshot(Frame(), "panels_mesh_picker.png");
    }

    // Adds and removes one point through the two combos, and checks the order of the points as
    // well as the selected point, which counts by position and would otherwise refer to the wrong
    // one.
    TEST_F(editors_window, PathPointsAreAddedAfterTheChosenOneAndRemoved)
    {
        const u32 route = w->Create(w->Archetype({name::typedef_v.guid, path::typedef_v.guid}, "Routes"));
        const corvane::Vector3f a{1, 0, 0}, b{2, 0, 0}, c{3, 0, 0}, d{4, 0, 0};
        w->Find<path>(route)->Points = {a, b, c, d};
        ed->selected_point = 3;
        Frames(2);
        ed->SelectEntity(route);
        Frames(1);

        // The remove combo stands to the right of the 150-pixel add combo.
        const auto choose = [&](const char* combo, int index, float x) {
            const ImVec2 at = Locate(inspector_sections, [combo](const ImGuiWindow* sections) { return WidgetId(sections, {"Path"}, combo); }, x);
            ASSERT_GE(at.x, 0.0f) << combo;
            ClickAt(at);
            const std::string entry = std::to_string(index);
            const ImVec2 item = Locate("##Combo_", [entry](const ImGuiWindow* popup) { return WidgetId(popup, {}, entry); }, 20.0f);
            ASSERT_GE(item.x, 0.0f) << combo << " " << entry;
            ClickAt(item);
        };
        choose("##SplinePointCombo", 1, 30.0f);
        // Choosing 1 puts a copy of point b right after it, so four points become five and c and d
        // move up by one.
        EXPECT_EQ(w->Find<path>(route)->Points, (std::vector<corvane::Vector3f>{a, b, b, c, d}));
        EXPECT_EQ(ed->selected_point, -1);

        // Index 4 is d, the last of the five points. Once it is removed, a selection left at 4
        // would lie past the end of the remaining four.
        ed->selected_point = 4;
        choose("##SplinePointComboRemove", 4, 150.0f + ImGui::GetStyle().ItemSpacing.x + 30.0f);
        EXPECT_EQ(w->Find<path>(route)->Points, (std::vector<corvane::Vector3f>{a, b, b, c}));
        EXPECT_EQ(ed->selected_point, -1) << "the selected point is gone";
    }

    // A prefab's lists (button textures, entity scripts, path and cinematic points) and its
    // deck's places stay its own when edited through their editors, and an instance's edits
    // there mark no override; an add-entry input takes the text as it stands, an empty one too.
    TEST_F(editors_window, ListEditsReachNoInstanceAndMarkNoOverride)
    {
        // One row of the table: the inspector section, the component to add, the edit to make, a
        // way to read the list back as text, and the text expected after the edit. The functions
        // take the fixture and entity as arguments, so the same row works on the prefab and on its
        // instance.
        struct list_case
        {
            const char* section;
            u64 guid;
            std::function<void(editors_window&)> edit;
            std::function<std::string(editors_window&, u32)> contents;
            std::string edited;
        };
        // Builds the edit for sections where a single button does the work. The captured pointers
        // are string literals and stay valid for as long as the table does.
        const auto press = [](const char* section, const char* label) {
            return [section, label](editors_window& t) {
                const ImVec2 at = t.Locate(inspector_sections, [&](const ImGuiWindow* sections) { return WidgetId(sections, {section}, label); }, 30.0f);
                ASSERT_GE(at.x, 0.0f) << label;
                t.ClickAt(at);
            };
        };
        const auto add_entry = [](const char* section, const char* input, std::string text) {
            return [section, input, text](editors_window& t) {
                const ImVec2 at = t.Locate(inspector_sections, [&](const ImGuiWindow* sections) { return WidgetId(sections, {section}, input); }, 30.0f);
                ASSERT_GE(at.x, 0.0f) << input;
                t.ClickAt(at);
                // With no text, Enter goes straight to the field that the click made active, which
                // is how an empty entry is added.
                if (!text.empty()) t.Type(text);
                t.PressEnter();
            };
        };
        const auto names = [](const auto& entries) {
            std::string listed;
            // The brackets keep a list with one empty entry, "<>", apart from an empty list, "".
            for (const auto& entry : entries) listed += "<" + entry.ID + ">";
            return listed;
        };
        const list_case cases[] = {
            {"EntityScript", entityscript::typedef_v.guid, add_entry("EntityScript", "##Enter Script Name", ""),
             [&](editors_window& t, u32 e) { return names(t.w->Find<entityscript>(e)->ScriptIDs); }, "<>"},
            {"Button", button::typedef_v.guid, add_entry("Button", "##Enter Texture Name", "Pressed"),
             [&](editors_window& t, u32 e) { return names(t.w->Find<button>(e)->ButtonTextures); }, "<Pressed>"},
            {"Path", path::typedef_v.guid, press("Path", "Add Starting Points"),
             [](editors_window& t, u32 e) { return std::to_string(t.w->Find<path>(e)->Points.size()) + " points"; }, "4 points"},
            {"Cinematic", cinematic::typedef_v.guid, press("Cinematic", "Add Starting Point"),
             [](editors_window& t, u32 e) { return std::to_string(t.w->Find<cinematic>(e)->CinematicInfos.size()) + " points"; }, "1 points"},
            {"Deck", deck::typedef_v.guid,
             [](editors_window& t) {
                 // The first field of the deck editor's first place: "##SplinePoints" under the place's index.
                 const ImVec2 at = t.Locate(inspector_sections, [](const ImGuiWindow* sections) {
                     // The same zero serves twice in the chain: first as the index of the place
                     // within the deck, then as the index of the field within that place's drag.
                     const int first = 0;
                     ImGuiID seed = ImHashData(&first, sizeof(first), ImHashStr("Deck", 0, sections->ID));
                     seed = ImHashData(&first, sizeof(first), ImHashStr("##SplinePoints", 0, seed));
                     return ImHashStr("", 0, seed);
                 }, 30.0f);
                 ASSERT_GE(at.x, 0.0f) << "the deck's first place";
                 t.DragRight(at, 50.0f);
             },
             [](editors_window& t, u32 e) { return std::string(t.w->Find<deck>(e)->DeckPos[0].x > 1.0f ? "moved" : "in place"); }, "moved"},
        };

        // Each round edits the prefab first and the instance second. The instance must still be
        // untouched after the first edit, which is also why the second gives the same expected
        // text.
        for (const list_case& c : cases)
        {
            const u32 source = w->world.CreateBlankPrefab()->GlobalIndex;
            ASSERT_TRUE(corvane::editor::AddComponent(w->world, source, *w->world.component_manager.FindInfo(c.guid))) << c.section;
            const auto& record = w->world.archetype_manager.Entities()[source];
            const u32 instance = record.archetype->InstantiatePrefab(record.PoolDetails.PoolIndex);
            // Read before any edit, so the comparison does not depend on what a new component's
            // list holds.
            const std::string untouched = c.contents(*this, instance);
            Frames(2);

            ed->SelectEntity(source);
            Frames(1);
            c.edit(*this);
            EXPECT_EQ(c.contents(*this, source), c.edited) << c.section;
            EXPECT_EQ(c.contents(*this, instance), untouched) << c.section << ": the instance follows no list edit";
            EXPECT_TRUE(w->Find<reference_prefab>(instance)->ModifiedComponents.empty()) << c.section;

            ed->SelectEntity(instance);
            Frames(1);
            c.edit(*this);
            EXPECT_EQ(c.contents(*this, instance), c.edited) << c.section;
            EXPECT_TRUE(w->Find<reference_prefab>(instance)->ModifiedComponents.empty()) << c.section << ": a list edit marks no override";
            EXPECT_TRUE(corvane::test::WorldIsConsistent(w->world)) << c.section;

            // The selection goes first, so that the editor does not point at an entity about to be
            // deleted. The instance is deleted before its prefab, and the next round starts
            // without either.
            ed->ClearSelection();
            corvane::editor::DeleteEntity(w->world, instance);
            corvane::editor::DeleteEntity(w->world, source);
            Frames(1);
        }
    }

    // Checks the list of choices itself, then picks from it in two editors and expects the
    // prefab's instance to follow.
    TEST_F(editors_window, ScriptPickersOfferEveryOtherScriptAndReachTheInstances)
    {
        w->world.script_manager.RegisterScripts();
        const auto& scripts = w->world.script_manager.Scripts();
        // The checks below reach for index 2, so at least three scripts are needed.
        ASSERT_GT(scripts.size(), 2u);

        // Registration order, the assigned script left out, "name | guid" labels.
        const u64 assigned = scripts[1].record->guid;
        const auto choices = corvane::editor::ScriptChoices(w->world, assigned);
        ASSERT_EQ(choices.size(), scripts.size() - 1);
        EXPECT_EQ(choices[0].guid, scripts[0].record->guid);
        EXPECT_EQ(choices[1].guid, scripts[2].record->guid);
        EXPECT_EQ(choices[1].label, std::string(scripts[2].record->name) + " | " + std::to_string(scripts[2].record->guid));

        const u32 source = w->world.CreateBlankPrefab()->GlobalIndex;
        for (const u64 guid : {button::typedef_v.guid, card::typedef_v.guid})
            ASSERT_TRUE(corvane::editor::AddComponent(w->world, source, *w->world.component_manager.FindInfo(guid)));
        const auto& record = w->world.archetype_manager.Entities()[source];
        const u32 instance = record.archetype->InstantiatePrefab(record.PoolDetails.PoolIndex);
        Frames(2);
        ed->SelectEntity(source);
        Frames(1);

        // An entry the combo shows without scrolling.
        const auto offered = corvane::editor::ScriptChoices(w->world, 0);
        constexpr int index = 2;
        const u64 picked = offered[index].guid;
        Pick("Button", "##AvaliableScripts", offered[index].label, index);
        EXPECT_EQ(w->Find<button>(source)->ScriptGuid, picked);
        EXPECT_EQ(w->Find<button>(instance)->ScriptGuid, picked);

        // The card's combo has the same label as the button's; the section name in the id path
        // tells them apart.
        Pick("Card", "##AvaliableScripts", offered[index].label, index);
        EXPECT_EQ(w->Find<card>(source)->ScriptGuid, picked);
        EXPECT_EQ(w->Find<card>(instance)->ScriptGuid, picked);
        SaveScreenshot(Frame(), "panels_script_picker.png");
    }
}
