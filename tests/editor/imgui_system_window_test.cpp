/*
 * Runs the whole editor in a real window and checks what it draws, what it writes to disk and how
 * it answers input. Input takes one of three roads: scripted steps fed to ImGui frame by frame,
 * events put into the editor's input queue, or X11 events sent to the window. Key and click tests
 * on the last two roads clear input_hook first, because the script's feed sets the mouse and Enter
 * anew in each frame. Scripted steps only wait in a queue until frames are run. Click points come
 * from ImGui's layout, so a window must have been drawn before its position is asked for.
 */
#include "console_said.h"
#include "editor_window.h"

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

#include "platform/x11_input.h"

#include <chrono>
#include <deque>
#include <set>
#include <thread>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// GLFW declares these two in glfw3native.h. Declared by hand they must keep the same signatures
// and C linkage, since the linker compares only the names. The leading :: picks X11's Window type
// and not the function of that name used to find ImGui windows.
extern "C" Display* glfwGetX11Display(void);
extern "C" ::Window glfwGetX11Window(GLFWwindow* window);

namespace
{
    using namespace editor_test;
    namespace fs = std::filesystem;
    namespace x11 = platform_test::x11;

    // The middle of the console's input line.
    ImVec2 ConsoleInputLine()
    {
        // Works up from the bottom edge: with the console at y 500, 200 high, a padding of 8 and a
        // frame height of 19, the middle of the line is 700 - 8 - 9.5 = 682.5. The console must
        // have been drawn before, as the pointer is used unchecked.
        const ImGuiWindow* console = editor_window::Window("Console");
        return ImVec2(console->Pos.x + console->Size.x / 2.0f,
                      console->Pos.y + console->Size.y - ImGui::GetStyle().WindowPadding.y - ImGui::GetFrameHeight() / 2.0f);
    }

    TEST_F(editor_window, EditorSceneShowsTheMenuBarAndThePanels)
    {
        ed->OnSceneLoadBegin();
        Frames(2);
        const auto pixels = Frame();
        SaveScreenshot(pixels, "editor_opened.png");

        for (const char* name : {"World Outliner", "Prefabs", "Property Inspector", "##uitoolbar", "Viewport #1", "Viewport #2", "Asset Browser", "Console"})
        {
            // ImGui keeps the record of a window it no longer draws, so finding one proves little.
            // WasActive is copied from the frame before when a new frame starts, which is why
            // several frames run before it is read; the pixel then shows that the panel reached
            // the screen.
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
        // The point that lies on the menu bar in the editor scene, and the middle of the window:
        // both must show the bare background.
        EXPECT_TRUE(IsClearColour(pixels, width / 2, 4));
        EXPECT_TRUE(IsClearColour(pixels, width / 2, height / 2));
    }

    TEST_F(editor_window, SaveAsThroughTheMenuAndTheDialogWritesASceneThatLoadsBackEqual)
    {
        for (const char* n : {"Crate", "Ramp", "Gate"}) w->Fill(w->Named(n));
        ed->dialog.current_path = w->folder.path.string() + "/";
        ed->dialog.ParsePathTokens(ed->dialog.current_path);
        Frames(2);

        // Click takes a function because the point is worked out only when its step runs: the menu
        // the next click aims at does not exist while these steps are being queued.
        Click([] { return ImVec2(20.0f, ImGui::GetFrameHeight() / 2.0f); });
        // Item 3 is the fourth row. With a padding of 8, a text height of 13 and a spacing of 4
        // its centre lies 8 + 3 * 17 + 6.5 = 65.5 below the top of the menu. Items added, removed
        // or moved above it change the index.
        Click([] { return MenuItemCentre("##Menu_00", 3); }); // "Save Scene As..."
        // An idle frame for the dialog to appear, since the next step reads the input position the
        // dialog sets.
        script.push_back([](ImGuiIO&) {});
        // input_position marks the lower edge of the name field, so half a frame height above it
        // is the middle of the field.
        Click([this] { return ImVec2(ed->dialog.input_position.x + 20.0f, ed->dialog.input_position.y - ImGui::GetFrameHeight() / 2.0f); });
        script.push_back([](ImGuiIO& io) { io.AddInputCharactersUTF8("Synthetic"); });
        script.push_back([](ImGuiIO&) {});
        // No step lets Enter go: the feed sets it up again at the start of each frame. The idle
        // step before lets the field take in the text first.
        script.push_back([](ImGuiIO& io) { io.KeysDown[GLFW_KEY_ENTER] = true; });
        Play();

        ASSERT_TRUE(w->Exists("Synthetic.json"));
        ASSERT_TRUE(w->Exists("Synthetic/Synthetic_EntityInfo.json"));
        EXPECT_EQ(ed->current_scene_name, "Synthetic.json");
        // Loading into a second, separate world compares what the files hold, not what is still in
        // memory. WorldDifference describes the first mismatch, so an empty text means equal.
        serial_test::scene_world loaded;
        ASSERT_TRUE(corvane::serial::LoadScene(loaded.world, w->Path("Synthetic.json"), w->Path("Synthetic/Synthetic_EntityInfo.json")));
        EXPECT_EQ(serial_test::WorldDifference(w->world, loaded.world), "");
        SaveScreenshot(Frame(), "editor_after_save.png");
    }

    TEST_F(editor_window, ANameThatGainsItsExtensionStillAsksBeforeReplacing)
    {
        w->Named("old");
        ASSERT_TRUE(w->world.SaveScene(w->Path("Existing.json"), w->Path("Existing_EntityInfo.json")));
        const std::string old_scene = serial_test::ReadText(w->Path("Existing.json"));
        // Makes the world differ from the saved file, so that a save without asking would show in
        // the text compared at the end.
        w->Named("new");
        ed->dialog.current_path = w->folder.path.string() + "/";
        ed->save_scene_request = true;
        Frames(4); // a popup settles where it stays on its second frame
        Click([this] { return ImVec2(ed->dialog.input_position.x + 20.0f, ed->dialog.input_position.y - ImGui::GetFrameHeight() / 2.0f); });
        // No file is called just "Existing". The question can come up only if the name is
        // completed to "Existing.json" before the dialog looks for a file to replace.
        script.push_back([](ImGuiIO& io) { io.AddInputCharactersUTF8("Existing"); });
        script.push_back([](ImGuiIO&) {});
        script.push_back([](ImGuiIO& io) { io.KeysDown[GLFW_KEY_ENTER] = true; });
        Play();
        SaveScreenshot(Frame(), "editor_replace_file.png");
        ASSERT_NE(Window("Replace File?"), nullptr);
        EXPECT_TRUE(Window("Replace File?")->WasActive);
        EXPECT_EQ(serial_test::ReadText(w->Path("Existing.json")), old_scene);
    }

    // Prefabs typed without ".prefab" gain it in the dialog as they do in the save, not the
    // scene's ".json": the file the dialog checks is the one written.
    TEST_F(editor_window, PrefabsSavedThroughTheDialogGainTheirOwnExtension)
    {
        // Gives the save a prefab to write.
        ASSERT_TRUE(w->world.CreateBlankPrefab().has_value());
        ed->dialog.current_path = w->folder.path.string() + "/";
        // Stands in for choosing the menu entry: the following frames pick the action up and open
        // the same dialog that scenes use, this time for prefabs.
        ed->pending = editor::save_all_prefabs_action;
        Frames(4);
        Click([this] { return ImVec2(ed->dialog.input_position.x + 20.0f, ed->dialog.input_position.y - ImGui::GetFrameHeight() / 2.0f); });
        script.push_back([](ImGuiIO& io) { io.AddInputCharactersUTF8("Props"); });
        script.push_back([](ImGuiIO&) {});
        script.push_back([](ImGuiIO& io) { io.KeysDown[GLFW_KEY_ENTER] = true; });
        Play();
        Frames(2);
        EXPECT_TRUE(w->Exists("Props.prefab"));
        // This name would mean that the dialog added the scene's extension and the save then added
        // the prefab's; the next one, that only the scene's was added.
        EXPECT_FALSE(w->Exists("Props.json.prefab"));
        EXPECT_FALSE(w->Exists("Props.json"));
        EXPECT_FALSE(ed->prefab_save);
        EXPECT_FALSE(Window(imgui_system::save_scene_label)->WasActive);
    }

    // Only a scene may be replaced: a name that reaches a file of another kind is refused in
    // the dialog, which says which file and stays open, and nothing is written.
    TEST_F(editor_window, TheSaveDialogRefusesAFileThatIsNoSceneAndOffersNoReplace)
    {
        w->Named("new");
        // Valid JSON, but the entity table that goes with a scene and not a scene: the ending
        // ".json" alone must not make a file replaceable.
        const std::string table = R"({"All Entity Info": []})";
        serial_test::WriteText(w->Path("Level_EntityInfo.json"), table);
        ed->dialog.current_path = w->folder.path.string() + "/";
        ed->save_scene_request = true;
        Frames(4);
        Click([this] { return ImVec2(ed->dialog.input_position.x + 20.0f, ed->dialog.input_position.y - ImGui::GetFrameHeight() / 2.0f); });
        script.push_back([](ImGuiIO& io) { io.AddInputCharactersUTF8("Level_EntityInfo"); });
        script.push_back([](ImGuiIO&) {});
        script.push_back([](ImGuiIO& io) { io.KeysDown[GLFW_KEY_ENTER] = true; });
        Play();
        SaveScreenshot(Frame(), "editor_save_refused.png");
        // The popup may never have been made, or its window may be left over from an earlier
        // showing; both count as not shown. The null test has to come first.
        EXPECT_TRUE(Window("Replace File?") == nullptr || !Window("Replace File?")->WasActive);
        ASSERT_NE(Window("Cannot Save Here!"), nullptr);
        EXPECT_TRUE(Window("Cannot Save Here!")->WasActive);
        EXPECT_NE(ed->dialog.error_message.find("Level_EntityInfo.json"), std::string::npos) << ed->dialog.error_message;
        EXPECT_TRUE(Window("Save Scene As")->WasActive) << "the dialog stays open for another name";
        EXPECT_EQ(serial_test::ReadText(w->Path("Level_EntityInfo.json")), table);
        // Saving a scene makes a folder named after it for its entity table, so a folder here
        // would mean that the save had begun.
        EXPECT_FALSE(w->Exists("Level_EntityInfo"));
        EXPECT_TRUE(ed->current_scene_path.empty());
    }

    // Names the dialog refuses before anything is made, each saying why: none typed (with Enter
    // or with the Save button), a folder of other files, a name too long for the file system.
    struct refused_name_case
    {
        // Becomes part of the test's name, where GoogleTest takes only letters, digits and
        // underscores.
        const char* name;
        std::string typed;
        // True presses the dialog's Save button, false presses Enter in the name field.
        bool save_button;
        const char* popup;
        // A part of the expected error message, not the whole of it.
        const char* says;
    };

    // GoogleTest finds this through the type's namespace, so it must stay beside the struct;
    // without it a failing case is printed as raw bytes.
    void PrintTo(const refused_name_case& c, std::ostream* out) { *out << c.name; }

    // editor_window is already a test fixture, so only the parameter interface is added:
    // TestWithParam would bring in a second ::testing::Test base.
    struct refused_name : editor_window, ::testing::WithParamInterface<refused_name_case>
    {
    };

    TEST_P(refused_name, TheSaveDialogSaysWhyAndMakesNothing)
    {
        const refused_name_case c = GetParam();
        fs::create_directories(w->folder.path / "textures");
        serial_test::WriteText(w->Path("textures/Wood.dds"), "DDS ");
        w->Named("new");
        // Counts at every depth, so a new file inside "textures" is noticed as well. The folder
        // and Wood.dds made above are already in the number.
        const std::size_t entries_before = std::distance(fs::recursive_directory_iterator(w->folder.path), fs::recursive_directory_iterator{});
        ed->dialog.current_path = w->folder.path.string() + "/";
        ed->save_scene_request = true;
        Frames(4);
        Click([this] { return ImVec2(ed->dialog.input_position.x + 20.0f, ed->dialog.input_position.y - ImGui::GetFrameHeight() / 2.0f); });
        // The step runs later, in Play, and so carries its own copy of the text. With nothing
        // typed there is no step at all, and the field stays empty.
        if (!c.typed.empty()) script.push_back([typed = c.typed](ImGuiIO& io) { io.AddInputCharactersUTF8(typed.c_str()); });
        script.push_back([](ImGuiIO&) {});
        if (!c.save_button) script.push_back([](ImGuiIO& io) { io.KeysDown[GLFW_KEY_ENTER] = true; });
        Play();
        if (c.save_button)
        {
            const ImGuiWindow* dialog = WindowNamed(imgui_system::save_scene_label);
            ASSERT_NE(dialog, nullptr);
            // Locate wants the row as a distance from the top of the window, hence the
            // subtraction. With the field's lower edge at 300, a spacing of 4, a frame height of
            // 19 and the dialog at 100 it is 300 + 4 + 9.5 - 100 = 213.5.
            const float row = ed->dialog.input_position.y + ImGui::GetStyle().ItemSpacing.y + ImGui::GetFrameHeight() / 2.0f - dialog->Pos.y;
            // The button sits directly in the dialog, under no pushed scope, so its id comes from
            // the window's id and the label alone. The mouse walks in from the right end, 4 pixels
            // and one frame at a time, until ImGui reports that id hovered.
            const ImVec2 save = Locate(imgui_system::save_scene_label, [](const ImGuiWindow* window) { return WidgetId(window, {}, "Save"); }, row,
                                       probe::scan::back_along_row);
            ASSERT_GE(save.x, 0.0f) << "no Save button";
            ClickAt(save);
        }
        ASSERT_NE(Window(c.popup), nullptr) << c.name;
        EXPECT_TRUE(Window(c.popup)->WasActive) << c.name;
        EXPECT_NE(ed->dialog.error_message.find(c.says), std::string::npos) << ed->dialog.error_message;
        EXPECT_TRUE(Window(imgui_system::save_scene_label)->WasActive) << "the dialog stays open for another name";
        EXPECT_TRUE(Window("Replace File?") == nullptr || !Window("Replace File?")->WasActive);
        EXPECT_EQ(std::distance(fs::recursive_directory_iterator(w->folder.path), fs::recursive_directory_iterator{}), entries_before)
            << "nothing is made";
        EXPECT_TRUE(ed->current_scene_path.empty());
    }

    // The long name is at the limit, not over it: 255 bytes are what common Linux file systems
    // allow for one name, and only the added ".json" takes it to 260.
    INSTANTIATE_TEST_SUITE_P(Names, refused_name,
                             ::testing::Values(refused_name_case{"EmptyWithEnter", "", false, "Invalid File Name!", "Type a name"},
                                               refused_name_case{"EmptyWithTheSaveButton", "", true, "Invalid File Name!", "Type a name"},
                                               refused_name_case{"AFolderOfOtherFiles", "textures", false, "Cannot Save Here!", "textures is a folder"},
                                               refused_name_case{"TooLong", std::string(255, 'x'), false, "Cannot Save Here!", "too long"},
                                               // It holds ".json", so it gains nothing, and it is no scene's name.
                                               refused_name_case{"JsonBeforeTheEnd", "Backup.json.bak", false, "Cannot Save Here!",
                                                                 "Cannot save as Backup.json.bak: a scene is saved only under a name that ends in .json"}),
                             [](const auto& info) { return std::string(info.param.name); });

    // The window manager's close message in the editor scene asks as File > Exit does, also
    // while a played scene hides the editor; in other scenes the program ends.
    TEST_F(editor_window, TheCloseButtonAsksInTheEditorScene)
    {
        window_system* windows = w->world.GetSystem<window_system>();
        ASSERT_NE(windows, nullptr);
        // The callback is handed only the GLFW window and has no other argument to find its system
        // by, so the pointer must be in place before a close message arrives.
        glfwSetWindowUserPointer(window, windows);
        glfwSetWindowCloseCallback(window, window_system::CloseCallback);
        Frames(2);
        ed->edit_mode_requested = false;
        ed->editor_visible = false;
        Frames(1);

        x11::Close(glfwGetX11Display(), glfwGetX11Window(window));
        // The message is picked up by a poll, the question is drawn after that, and WasActive
        // trails by a frame, so one frame is not enough here.
        Frames(3);
        EXPECT_TRUE(w->world.running);
        EXPECT_TRUE(ed->editor_visible);
        EXPECT_EQ(ed->pending, editor::exit_action);
        ASSERT_NE(WindowNamed("Confirm?"), nullptr);
        EXPECT_TRUE(WindowNamed("Confirm?")->WasActive);

        // Clears the pending exit; otherwise the last check could not tell an old question from a
        // new one.
        ed->AnswerConfirmation(editor::confirm_choice::cancel);
        w->world.scene_manager.scenes[0].name = "LevelOne";
        ed->OnSceneLoadBegin();
        x11::Close(glfwGetX11Display(), glfwGetX11Window(window));
        // One frame is enough in a game scene, as there is no question to draw.
        Frames(1);
        EXPECT_FALSE(w->world.running);
        EXPECT_EQ(ed->pending, editor::no_action);
    }

    TEST_F(editor_window, TypingInTheConsoleNeitherMovesTheCameraNorClosesIt)
    {
        std::set<int> keys;
        // Only the editor's hot keys read this set. ImGui gets its keys from the script, so the
        // two sides can be pressed independently.
        ed->key_down = [&keys](int key) { return keys.contains(key); };
        Frames(2);
        Click(ConsoleInputLine);
        Play();
        // Without the keyboard in the input line the checks below would say nothing about typing.
        ASSERT_TRUE(ImGui::GetIO().WantTextInput);

        keys = {46}; // period
        Frame();
        keys = {};
        script.push_back([](ImGuiIO& io) { io.KeysDown[GLFW_KEY_ESCAPE] = true; });
        // Escape needs a step of its own to be let go, because the feed lifts only the left button
        // and Enter.
        script.push_back([](ImGuiIO& io) { io.KeysDown[GLFW_KEY_ESCAPE] = false; });
        Play();
        EXPECT_EQ(*ed->camera_speed, 1.0f);
        EXPECT_TRUE(Window("Console")->WasActive);
        EXPECT_TRUE(ed->FindPanel<ConsoleTerminal>()->terminal_alive);

        // Out of the text field, the same key steps the camera again.
        Click([] { return ImVec2(width / 2.0f, height / 3.0f); });
        Play();
        // The same press and release as before, now with no field active: it moves the speed one
        // step, from 1.0 to 1.5.
        keys = {46};
        Frame();
        keys = {};
        Frame();
        EXPECT_FLOAT_EQ(*ed->camera_speed, 1.5f);
    }

    TEST_F(editor_window, WhatIsTypedWhileTheEditorDrawsNoFramesIsForgotten)
    {
        Frames(2);
        Click(ConsoleInputLine);
        Play();
        ASSERT_TRUE(ImGui::GetIO().WantTextInput);
        // The keys reach ImGui as the editor's input queue hands them on.
        ed->input_hook = nullptr;
        // With the hook gone nothing lifts what the script held last, so Enter and the button are
        // let go by hand.
        ImGui::GetIO().KeysDown[GLFW_KEY_ENTER] = false;
        ImGui::GetIO().MouseDown[0] = false;

        ed->editor_visible = false;
        for (const char c : std::string("quit"))
        {
            // GLFW's letter codes run in alphabetical order: 'q' is 16 after 'a', and 65 + 16 = 81
            // is GLFW_KEY_Q. Each letter comes as press, character and release, as a window
            // reports it.
            ed->input_queue.OnKey(GLFW_KEY_A + (c - 'a'), GLFW_PRESS);
            ed->input_queue.OnCharacter(static_cast<unsigned char>(c));
            ed->input_queue.OnKey(GLFW_KEY_A + (c - 'a'), GLFW_RELEASE);
        }
        ed->input_queue.OnKey(GLFW_KEY_ENTER, GLFW_PRESS);
        ed->input_queue.OnKey(GLFW_KEY_ENTER, GLFW_RELEASE);
        // The frames made while the editor is hidden are where the waiting events have to be
        // dropped.
        Frames(2);
        ed->editor_visible = true;
        // Time for anything still in the queue to come through, even if it were handed on over
        // several frames.
        Frames(8);
        // This keeps the next check honest: the line could still have taken "quit" and run it, had
        // the keys been kept.
        EXPECT_TRUE(ImGui::GetIO().WantTextInput) << "the console's input line still has the keyboard";
        EXPECT_EQ(ed->pending, editor::no_action) << "\"quit\" and Enter typed while the editor was hidden ran nothing";
    }

    TEST_F(editor_window, CancellingThePrefabSaveDialogDropsThePrefabRequest)
    {
        ed->dialog.current_path = w->folder.path.string() + "/";
        ed->pending = editor::save_all_prefabs_action;
        Frames(2);
        SaveScreenshot(Frame(), "editor_save_dialog.png");
        // The request must be seen set first, or finding it unset after the cancel would prove
        // nothing.
        ASSERT_TRUE(ed->prefab_save);
        ASSERT_NE(Window("Save Scene As"), nullptr);
        // Two equal buttons share the width of the type box with one gap between them, and Cancel
        // is the right one. With a box of 308 and a spacing of 8 each is 150 wide, so its centre
        // lies 75 left of the padding at the dialog's right side.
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

    // A window poll's keystrokes and clicks, in the order the window reports them.
    struct window_poll
    {
        // One of three things, told apart by the fields: a click if `click` is set, otherwise a
        // key if `key` is not negative, otherwise a character.
        struct event
        {
            int key = -1; // -1: a character or a click
            bool press = false;
            unsigned int character = 0;
            std::optional<ImVec2> click;
        };
        std::vector<event> events;

        // Like the other builders it appends one event and returns the poll itself, so a sequence
        // reads from left to right in the order it is delivered.
        window_poll& Click(ImVec2 at)
        {
            events.push_back({.click = at});
            return *this;
        }
        window_poll& Down(int key)
        {
            events.push_back({.key = key, .press = true});
            return *this;
        }
        window_poll& Up(int key)
        {
            events.push_back({.key = key});
            return *this;
        }
        // Sends no character, which suits keys such as Enter and Escape; a key that also writes
        // text goes through Type.
        window_poll& Tap(int key) { return Down(key).Up(key); }
        window_poll& Character(char c)
        {
            // Through unsigned char first: where char is signed, a value above 127 would otherwise
            // turn into a huge code point.
            events.push_back({.character = static_cast<unsigned char>(c)});
            return *this;
        }
        // Digits and "." only: what a number takes.
        window_poll& Type(std::string_view text)
        {
            for (const char c : text)
            {
                // '4' becomes GLFW_KEY_0 + 4. "4.25" makes twelve events, a press, a character and
                // a release for each of its four characters.
                const int key = c == '.' ? GLFW_KEY_PERIOD : GLFW_KEY_0 + (c - '0');
                Down(key).Character(c).Up(key);
            }
            return *this;
        }
    };

    // The editor as the program runs it: each poll's events reach both the input manager's
    // keyboard, which the editor's hot keys read, and the editor's input queue, which hands
    // them on to ImGui; a poll is delivered where the window system polls, in the next frame.
    struct editor_window_polls : editor_window
    {
        // The front is the next to be delivered; one is used up at each poll, and frames after the
        // last one bring no input.
        std::deque<window_poll> polls;

        void SetUp() override
        {
            // Comes first, because it sets up the world and the editor used below.
            editor_window::SetUp();
            ed->input_hook = nullptr;
            window_system* windows = w->world.GetSystem<window_system>();
            ASSERT_NE(windows, nullptr);
            windows->before_poll.push_back([this] {
                if (polls.empty()) return;
                for (const window_poll::event& event : polls.front().events) Deliver(event);
                polls.pop_front();
            });
        }

        void Deliver(const window_poll::event& event)
        {
            if (event.click)
            {
                // Press and release follow each other at the same point with no frame between
                // them, the quickest click there can be.
                for (const int action : {GLFW_PRESS, GLFW_RELEASE})
                    ed->input_queue.OnButton(GLFW_MOUSE_BUTTON_LEFT, action, glfwGetTime(), event.click->x, event.click->y, std::nullopt);
                return;
            }
            if (event.key < 0)
            {
                // Characters go to the queue alone, as the hot keys read keys and not text.
                ed->input_queue.OnCharacter(event.character);
                return;
            }
            ed->input_queue.OnKey(event.key, event.press ? GLFW_PRESS : GLFW_RELEASE);
            // The second receiver of the same key. A key given only to the queue could not set off
            // a hot key, and the cases with a filter would pass without testing anything.
            w->world.input_manager.keyboard->SetCurrent(event.key, event.press);
        }

        // The middle of the World Outliner's name filter.
        static ImVec2 OutlinerFilter()
        {
            const ImGuiWindow* outliner = Window("World Outliner");
            return ImVec2(outliner->ContentRegionRect.Min.x + 20.0f, outliner->ContentRegionRect.Min.y + ImGui::GetFrameHeight() / 2.0f);
        }
    };

    // Keys typed while slow frames are made, each poll's between two frames: into a field, or
    // for the editor's hot keys.
    struct typed_shortcut_case
    {
        const char* name;
        bool playing;     // with the editor hidden
        bool into_filter; // the first poll begins with a click on the Outliner's filter
        std::vector<window_poll> polls;
        int frames; // by the checks
        const char* filter_text;
        f32 camera_speed;
    };

    TEST_F(editor_window_polls, KeysTypedIntoAFieldAreNoShortcutsAtAnyFrameRate)
    {
        // '.' is both text and the camera's key, so each case tells by filter and speed who took
        // it. After a click away from the filter in the same poll, "4" stays in the filter and the
        // '.' steps the speed to 1.5: the order within a poll decides, not the focus at the start
        // of the frame.
        const std::vector<typed_shortcut_case> cases = {
            {"4.25 and Return typed into the filter", false, true, {window_poll{}.Type("4.25").Tap(GLFW_KEY_ENTER)}, 8, "4.25", 1.0f},
            {"a '.' let go a frame after the filter took it",
             false,
             true,
             {window_poll{}.Type("4").Down(GLFW_KEY_PERIOD).Character('.'), window_poll{}.Up(GLFW_KEY_PERIOD).Type("25").Tap(GLFW_KEY_ENTER)},
             8,
             "4.25",
             1.0f},
            {"'.' with no field active", false, false, {window_poll{}.Type(".")}, 8, "", 1.5f},
            {"'.' right after a click that leaves the filter",
             false,
             true,
             {window_poll{}.Type("4"), window_poll{}.Click(ImVec2(width / 2.0f, height / 3.0f)).Type(".")},
             8,
             "4",
             1.5f},
            // The editor draws no frame: nothing waits for a field, and the first frame stops.
            {"Escape tapped while playing", true, false, {window_poll{}.Tap(GLFW_KEY_ESCAPE)}, 1, "", 1.0f},
        };
        for (const typed_shortcut_case& c : cases)
        {
            *ed->camera_speed = 1.0f;
            // Lays the Outliner out, so that the position of its filter can be read below.
            Frames(2);
            ed->edit_mode_requested = !c.playing;
            ed->editor_visible = !c.playing;
            polls.assign(c.polls.begin(), c.polls.end());
            // Added here and not in the table, because the filter's position is known only once
            // the editor has been drawn. It must be the poll's first event, ahead of the keys
            // meant for the field.
            if (c.into_filter) polls.front().events.insert(polls.front().events.begin(), window_poll::event{.click = OutlinerFilter()});
            Frames(c.frames);
            EXPECT_STREQ(ed->FindPanel<EntityInspector>()->filter->InputBuf, c.filter_text) << c.name;
            EXPECT_FLOAT_EQ(*ed->camera_speed, c.camera_speed) << c.name;
            EXPECT_TRUE(ed->edit_mode_requested) << "editing, or play stopped: " << c.name;
            EXPECT_TRUE(ed->editor_visible) << c.name;
            // Out of the filter for the next case.
            polls.push_back(window_poll{}.Click(ImVec2(width / 2.0f, height / 3.0f)));
            Frames(4);
            // Cleared only after the click has taken the keyboard away: ImGui keeps its own copy
            // of an active field's text and would write it back.
            ed->FindPanel<EntityInspector>()->filter->Clear();
        }
    }

    // From here on the window's own events drive the editor, as a person's would: a key or a
    // click pressed and let go while one slow frame is being made.
    struct editor_window_x11 : editor_window
    {
        // Hands input over from the script to the window. Call it after the last scripted step has
        // been played, since nothing feeds the script from then on.
        void UseWindowInput()
        {
            ed->input_hook = nullptr;
            ImGui::GetIO().KeysDown[GLFW_KEY_ENTER] = false;
            ImGui::GetIO().MouseDown[0] = false;
        }

        void Tap(KeySym key)
        {
            x11::Key(glfwGetX11Display(), glfwGetX11Window(window), key, true);
            // No frame runs during the wait, so press and release are both waiting when the next
            // poll comes.
            std::this_thread::sleep_for(std::chrono::milliseconds(150));
            x11::Key(glfwGetX11Display(), glfwGetX11Window(window), key, false);
        }

        // Pressed and let go at once, as quick typing while a slow frame is made.
        void Stroke(KeySym key)
        {
            x11::Key(glfwGetX11Display(), glfwGetX11Window(window), key, true);
            x11::Key(glfwGetX11Display(), glfwGetX11Window(window), key, false);
        }

        void QuickClick(ImVec2 at)
        {
            Display* display = glfwGetX11Display();
            const ::Window x_window = glfwGetX11Window(window);
            XWarpPointer(display, 0, x_window, 0, 0, 0, 0, static_cast<int>(at.x), static_cast<int>(at.y));
            // Waits until the X server has moved the pointer; the frame after it lets the editor
            // see the mouse there before the button goes down.
            XSync(display, False);
            Frame();
            x11::Button(display, x_window, 1, true);
            std::this_thread::sleep_for(std::chrono::milliseconds(150));
            x11::Button(display, x_window, 1, false);
        }
    };

    TEST_F(editor_window_x11, EnterTappedBetweenTwoFramesRunsTheConsoleCommand)
    {
        Frames(2);
        Click(ConsoleInputLine);
        // Type plays everything queued so far, so the click on the input line runs before the text
        // arrives.
        Type("quit");
        ASSERT_TRUE(ImGui::GetIO().WantTextInput);
        UseWindowInput();

        Tap(XK_Return);
        Frames(3);
        EXPECT_EQ(ed->pending, editor::exit_action) << "the console's quit asks to exit";
        // Further frames with no input: a key press handled twice or left over could answer or
        // close the question here.
        Frames(3);
        ASSERT_NE(WindowNamed("Confirm?"), nullptr);
        EXPECT_TRUE(WindowNamed("Confirm?")->WasActive) << "the question stays until it is answered";
    }

    TEST_F(editor_window_x11, KeysTypedBetweenTwoFramesAllReachTheConsoleInOrder)
    {
        Frames(2);
        Click(ConsoleInputLine);
        Play();
        ASSERT_TRUE(ImGui::GetIO().WantTextInput);
        UseWindowInput();

        // The text goes "quiz", "qui", "qu", "qui", "quit". A lost or merged Backspace, or any
        // change of order, leaves another word, and the command would not run.
        for (const KeySym key : {XK_q, XK_u, XK_i, XK_z, XK_BackSpace, XK_BackSpace, XK_i, XK_t, XK_Return}) Stroke(key);
        // Many more frames than strokes, so the queue may spread the keys over as many frames as
        // it needs.
        Frames(40);
        EXPECT_EQ(ed->pending, editor::exit_action) << "\"quiz\", two Backspaces, \"it\" and Enter run the console's quit";
    }

    TEST_F(editor_window_x11, AClickBetweenTwoFramesOpensTheMenu)
    {
        Frames(2);
        UseWindowInput();
        QuickClick(ImVec2(20.0f, ImGui::GetFrameHeight() / 2.0f));
        Frames(3);
        // ImGui names menu windows by how deeply they are nested, so one opened straight from the
        // menu bar is "##Menu_00".
        ASSERT_NE(Window("##Menu_00"), nullptr);
        EXPECT_TRUE(Window("##Menu_00")->WasActive) << "the File menu is open";
    }

    // The window tells where the pointer is by the poll; a quick click made before the pointer
    // moved on to the next one is where the display server saw it.
    TEST_F(editor_window_x11, ANameTypedBetweenTwoQuickClicksLandsInTheFieldClickedFirst)
    {
        Frames(2);
        UseWindowInput();
        const ImGuiWindow* outliner = Window("World Outliner");
        const ImGuiWindow* prefabs = Window("Prefabs");
        ASSERT_NE(outliner, nullptr);
        ASSERT_NE(prefabs, nullptr);
        const ImVec2 filter(outliner->ContentRegionRect.Min.x + 20.0f, outliner->ContentRegionRect.Min.y + ImGui::GetFrameHeight() / 2.0f);
        const ImVec2 elsewhere(prefabs->Pos.x + prefabs->Size.x / 2.0f, prefabs->Pos.y + prefabs->Size.y / 2.0f);

        Display* display = glfwGetX11Display();
        const ::Window x_window = glfwGetX11Window(window);
        // A made-up event clock in milliseconds: the first click runs from 1000 to 1030, the
        // second from 1500 to 1530.
        Time now = 1000;
        const auto quick_click = [&](ImVec2 at) {
            const int x = static_cast<int>(at.x), y = static_cast<int>(at.y);
            // No frame runs between the two clicks, so at the poll the pointer already rests on
            // the second place. Only the coordinates sent with each button event still tell where
            // the first click was.
            XWarpPointer(display, 0, x_window, 0, 0, 0, 0, x, y);
            x11::Button(display, x_window, 1, true, now, x, y);
            x11::Button(display, x_window, 1, false, now + 30, x, y);
            now += 500;
        };
        quick_click(filter);
        for (const KeySym key : {XK_n, XK_o, XK_r, XK_t, XK_h}) Stroke(key);
        quick_click(elsewhere);
        Frames(6);
        // Had both clicks been placed where the pointer ended up, the filter would never have
        // become active and would be empty.
        EXPECT_STREQ(ed->FindPanel<EntityInspector>()->filter->InputBuf, "north");
        EXPECT_FALSE(ImGui::GetIO().WantTextInput) << "the second click took the keyboard from the filter";
    }

    TEST_F(editor_window, ConsoleShowsEditorMessagesAndClosesForGoodOnExit)
    {
        Frames(1);
        corvane::editor::Log().info("Hello from the test");
        Frames(1);
        ASSERT_NE(Window("Console"), nullptr);
        EXPECT_FALSE(ConsoleSaid(*ed, "Hello from the test").empty());

        ed->Console().terminal->Execute("exit");
        Frames(2);
        EXPECT_FALSE(ed->FindPanel<ConsoleTerminal>()->terminal_alive);
        // Two toggles close the panel and open it again. The window must stay away all the same,
        // because the terminal behind it has ended.
        ed->TogglePanel(editor::info_v<ConsoleTerminal>.guid);
        ed->TogglePanel(editor::info_v<ConsoleTerminal>.guid);
        Frames(2);
        EXPECT_FALSE(Window("Console")->WasActive);
    }
}
