/*
 * Builds an editor without a window and checks its state after direct calls: the panel table, the
 * pausing and hiding done when a scene loads, the frame-rate arithmetic and the hot keys. Each
 * test makes its own editor_world, which holds the game world and the editor together. Key tests
 * go through ReadEditorKeys, where one call stands for one frame, so whether a key counts as
 * pressed, held or let go depends on the order of the calls. The scene is switched by renaming the
 * first one in the scene manager, and OnSceneLoadBegin then makes the editor take up the change.
 */
#include "console_said.h"
#include "editor_world.h"

#include "editor/editor_logger.h"
#include "editor/panels.h"

#include <gtest/gtest.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <set>
#include <string>

namespace
{
    namespace editor = corvane::editor;
    using editor_test::editor_world;

    // These are GLFW's key codes. Printable keys carry the ASCII code of their character, so '.'
    // is 46 and F is 70.
    constexpr int escape = 256, f11 = 300, f = 70, period = 46, comma = 44;

    // The editor with a keyboard the test presses.
    struct editor_keys : ::testing::Test
    {
        // Declared before `ed`, which is bound to the editor inside it: members are initialised in
        // the order they are declared.
        editor_world w;
        imgui_system& ed = *w.editor;
        std::set<int> down;

        editor_keys()
        {
            ed.key_down = [this](int key) { return down.contains(key); };
        }

        // `keys` is all that is held in this frame, not a change to the last one: Frame({period})
        // and then Frame({}) is one press and release, while Frame({escape}) twice is one key held
        // for two frames.
        void Frame(std::initializer_list<int> keys)
        {
            down = keys;
            ed.ReadEditorKeys();
        }
    };

    TEST(EditorPanels, SevenPanelsInDrawingOrderWithDistinctGuids)
    {
        editor_world w;
        const imgui_system& ed = *w.editor;
        ASSERT_EQ(ed.panel_list.size(), 7u);
        const char* names[] = {"World Outliner", "Prefabs", "Property Inspector", "Viewport", "Window Settings", "Asset Browser", "Console"};
        std::set<u64> guids;
        for (std::size_t i = 0; i < 7; ++i)
        {
            EXPECT_STREQ(ed.panel_list[i].first->name, names[i]);
            EXPECT_EQ(ed.panel_list[i].second->owner, &ed);
            EXPECT_EQ(ed.panel_list[i].first->reserved, 0u);
            guids.insert(ed.panel_list[i].first->guid);
            // Looking a panel up by its guid must lead to the very object the list holds, not to a
            // second one of the same type.
            EXPECT_EQ(ed.panel_map.at(ed.panel_list[i].first->guid), ed.panel_list[i].second.get());
        }
        EXPECT_EQ(guids.size(), 7u);
        // The guid hangs on each character of this text, spaces and calling convention included; a
        // guid made from any other spelling of the signature does not match.
        EXPECT_EQ(editor::info_v<EntityInspector>.guid,
                  editor::details::Crc64("struct corvane::editor::type::info __cdecl corvane::editor::details::CreateInfo<struct EntityInspector>(void)"));
    }

    TEST(EditorPanels, WindowSettingsStartsClosedAndTogglesLikeTheOthers)
    {
        editor_world w;
        imgui_system& ed = *w.editor;
        for (const auto& [type, object] : ed.panel_list)
            EXPECT_EQ(object->open, type != &editor::info_v<WindowSettings>) << type->name;
        ed.TogglePanel(editor::info_v<WindowSettings>.guid);
        EXPECT_TRUE(ed.FindPanel<WindowSettings>()->open);
        ed.TogglePanel(editor::info_v<ConsoleTerminal>.guid);
        EXPECT_FALSE(ed.FindPanel<ConsoleTerminal>()->open);
        ed.TogglePanel(0x1234); // not a panel: nothing happens
        EXPECT_TRUE(ed.FindPanel<WindowSettings>()->open);
        EXPECT_EQ(ed.FindPanel<EditorViewport>()->operation, 7);
    }

    TEST(EditorState, LoadsPauseTheWorldOnlyInTheEditorScene)
    {
        editor_world w;
        imgui_system& ed = *w.editor;
        ed.OnSceneLoadBegin();
        EXPECT_TRUE(ed.editor_visible);
        EXPECT_TRUE(w.world.paused);

        w.world.scene_manager.scenes[0].name = "LevelOne";
        ed.OnSceneLoadBegin();
        EXPECT_FALSE(ed.editor_visible);
        EXPECT_FALSE(w.world.paused);
    }

    TEST(EditorState, ItsLoggersSpeakOnlyWhileTheEditorSceneRuns)
    {
        const auto said = [](const imgui_system& ed, const std::string& text) { return !editor_test::ConsoleSaid(ed, text).empty(); };
        {
            // editor::Log() is not tied to one editor, so the block ends this editor's life before
            // the second one is built.
            editor_world game(nullptr, "Splash");
            EXPECT_FALSE(said(*game.editor, "Editor Loaded")) << "a game run carries the editor but hears nothing of it";
            editor::Log().error("from the game");
            EXPECT_FALSE(said(*game.editor, "from the game"));
        }

        editor_world w;
        imgui_system& ed = *w.editor;
        EXPECT_TRUE(said(ed, "Editor Loaded"));
        w.world.scene_manager.scenes[0].name = "LevelOne";
        ed.OnSceneLoadBegin();
        editor::Log().info("while playing a level");
        EXPECT_FALSE(said(ed, "while playing a level"));
        w.world.scene_manager.scenes[0].name = "Editor";
        ed.OnSceneLoadBegin();
        editor::Log().info("back in the editor");
        EXPECT_TRUE(said(ed, "back in the editor"));
    }

    TEST(EditorState, FrameRateNeverDividesByZero)
    {
        // 1 / 0.016 is 62.5 and is cut to 62; 1 / 2.0 is cut to 0. 1 / 1e-30 is far beyond an int,
        // where a plain conversion is undefined, so the result stops at the largest int.
        const std::pair<f32, int> cases[] = {{0.0f, 0}, {-1.0f, 0}, {0.016f, 62}, {0.5f, 2}, {2.0f, 0}, {1e-30f, std::numeric_limits<int>::max()}};
        for (const auto& [dt, fps] : cases) EXPECT_EQ(imgui_system::FramesPerSecond(dt), fps) << dt;
        // NaN makes every ordered comparison false, so a guard that only asks whether dt is at or
        // below zero would let it through.
        EXPECT_EQ(imgui_system::FramesPerSecond(std::numeric_limits<f32>::quiet_NaN()), 0);
    }

    TEST_F(editor_keys, EscapeWhilePlayingStopsInTheFirstFrameItIsDown)
    {
        ed.edit_mode_requested = false;
        ed.editor_visible = false;
        Frame({escape});
        EXPECT_EQ(ed.pending, editor::stop_action);
        EXPECT_TRUE(ed.editor_visible);
    }

    TEST(EditorKeys, EscapeTappedWhilePlayingStopsInTheNextFrame)
    {
        editor_world w;
        imgui_system& ed = *w.editor;
        ed.edit_mode_requested = false;
        ed.editor_visible = false;
        // Pressed and let go while one slow frame was made: the next frame's poll brings both.
        corvane::input::device::Keyboard_Controls& keyboard = *w.world.input_manager.keyboard;
        keyboard.SetCurrent(escape, true);
        keyboard.SetCurrent(escape, false);
        // The key is up again by now, so its current state alone shows nothing: the press has to
        // have been remembered since the last read.
        ed.ReadEditorKeys();
        EXPECT_EQ(ed.pending, editor::stop_action);
        EXPECT_TRUE(ed.editor_visible);
    }

    TEST_F(editor_keys, ShowHideKeysWorkOnReleaseAndOnlyWhilePlaying)
    {
        for (const int key : {f11, f})
        {
            // The pass before leaves the editor in play mode, so each key starts by setting both
            // flags again.
            ed.edit_mode_requested = true;
            ed.editor_visible = true;
            Frame({key});
            Frame({});
            EXPECT_TRUE(ed.editor_visible) << "editing ignores " << key;
            Frame({escape});
            Frame({escape});
            EXPECT_EQ(ed.pending, editor::no_action);
            Frame({});

            ed.edit_mode_requested = false;
            Frame({key});
            EXPECT_TRUE(ed.editor_visible) << "pressing alone does nothing";
            Frame({});
            EXPECT_FALSE(ed.editor_visible) << key;
            Frame({key});
            Frame({});
            EXPECT_TRUE(ed.editor_visible) << key;
        }
    }

    TEST_F(editor_keys, CameraSpeedStepsAndStaysInRange)
    {
        ASSERT_EQ(*ed.camera_speed, 1.0f);
        Frame({period});
        Frame({});
        EXPECT_FLOAT_EQ(*ed.camera_speed, 1.5f);
        // Forty steps go well past either end, so the exact 10 and 0.1 show the limits and not a
        // sum of steps.
        for (int i = 0; i < 40; ++i)
        {
            Frame({period});
            Frame({});
        }
        EXPECT_FLOAT_EQ(*ed.camera_speed, 10.0f);
        for (int i = 0; i < 40; ++i)
        {
            Frame({comma});
            Frame({});
        }
        EXPECT_FLOAT_EQ(*ed.camera_speed, 0.1f);
    }

    TEST_F(editor_keys, KeysDoNothingOutsideTheEditorScene)
    {
        // OnSceneLoadBegin is not called here, so the key handling itself has to look at the
        // scene's name. Play mode is set because Escape does nothing while editing, in any scene.
        w.world.scene_manager.scenes[0].name = "LevelOne";
        ed.edit_mode_requested = false;
        for (int i = 0; i < 3; ++i) Frame({escape, period});
        Frame({});
        EXPECT_EQ(ed.pending, editor::no_action);
        EXPECT_EQ(*ed.camera_speed, 1.0f);
    }

    // Without a window the editor draws no question, so the close button is left to end the
    // program even in the editor scene. With a window it asks: the editor window tests and the
    // editor session check that.
    TEST(EditorState, WithoutAWindowTheCloseButtonIsLeftToEndTheProgram)
    {
        editor_world w;
        EXPECT_FALSE(w.editor->AskBeforeClosing());
        EXPECT_EQ(w.editor->pending, editor::no_action);
        EXPECT_FALSE(w.editor->confirm_request);
    }
}
