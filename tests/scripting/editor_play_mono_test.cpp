#include "mono_fixture.h"

#include "editor/console_said.h"
#include "editor/editor_world.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
    namespace editor = corvane::editor;

    // The editor's Play runs the level's scripts through the real C# runtime: a script that
    // throws in Update says so in the editor's console, where a designer testing the level
    // looks, as one line.
    TEST(EditorPlay, AScriptThrowingInUpdateSaysSoInTheConsoleOnce)
    {
        scripting_test::Runtime();
        editor_test::editor_world w;
        auto* scripts = w.world.system_manager.RegisterSystem<scripting_system>(w.world, w.world.component_manager);
        corvane::mono::ScriptFailureLimiter() = corvane::mono::rate_limiter{};
        const u32 thrower = w.Create(w.Archetype({name::typedef_v.guid, entityscript::typedef_v.guid}, "Scripted"));
        w.Find<entityscript>(thrower)->ScriptIDs.push_back({"ThrowingScript"});

        imgui_system& ed = *w.editor;
        ed.pending = editor::play_action;
        ed.PlayStop();
        ASSERT_FALSE(ed.edit_mode_requested);
        ed.OnFrameStart();
        ASSERT_FALSE(w.world.paused);
        scripts->OnPostUpdate();
        EXPECT_EQ(editor_test::ConsoleSaid(ed, "ThrowingScript:Update", "thrown from Update").size(), 1u);
    }
}
