/*
 * Checks the script manager's table: what it holds when a coordinator is built, what
 * RegisterScripts adds to it, and which object a guid leads to. Scripts() gives the rows in
 * registration order, each pairing a static record (guid and name) with the object made for it,
 * and FindScript goes from a guid to that object. Tests of the full table must call
 * RegisterScripts themselves, as a new coordinator has one row.
 */
#include "ecs/coordinator.h"
#include "scripting/mode_scripts.h"
#include "scripting/script_manager.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>

namespace
{
    using namespace corvane;

    struct registry : ::testing::Test
    {
        // GoogleTest builds the fixture anew for each test, so rows registered in one test never
        // show up in another.
        std::unique_ptr<coordinator::instance> world = std::make_unique<coordinator::instance>();
    };

    TEST_F(registry, HoldsTheTestScriptFromTheStart)
    {
        const auto& scripts = world->script_manager.Scripts();
        ASSERT_EQ(scripts.size(), 1u);
        EXPECT_EQ(scripts[0].record, &script::test_button_script::typedef_v);
        EXPECT_EQ(world->script_manager.FindScript(0xbde20abbb5bdaba4), scripts[0].object.get());
    }

    TEST_F(registry, RegistersSixtyScriptsEachFoundByItsGuid)
    {
        world->script_manager.RegisterScripts();
        const auto& scripts = world->script_manager.Scripts();
        // The row present from the start stays at the front, so RegisterScripts adds 59 to it and
        // the last index is 59.
        ASSERT_EQ(scripts.size(), 60u);
        EXPECT_STREQ(scripts.front().record->name, "Test Button Script");
        EXPECT_STREQ(scripts[1].record->name, "Card Script");
        EXPECT_STREQ(scripts.back().record->name, "Splash Screen Mode Script");

        std::set<u64> guids;
        std::set<std::string> names;
        for (const auto& entry : scripts)
        {
            guids.insert(entry.record->guid);
            names.insert(entry.record->name);
            EXPECT_EQ(world->script_manager.FindScript(entry.record->guid), entry.object.get()) << entry.record->name;
        }
        // A set drops duplicates, so 60 entries here mean no two rows share a guid.
        EXPECT_EQ(guids.size(), 60u);
        EXPECT_EQ(names.size(), 60u);
        EXPECT_EQ(world->script_manager.FindScript(0), nullptr);
    }

    // Scene files store these: a changed guid leaves every saved button without its script.
    TEST_F(registry, KeepsTheGuidsSceneFilesStore)
    {
        world->script_manager.RegisterScripts();
        const struct
        {
            u64 guid;
            const char* name;
            std::size_t row;
        } pinned[] = {
            {0x53009fb98a2d636b, "Card Script", 1},
            {0x920d53feace4df9e, "LevelSelect Button MainMenu Script", 2},
            {0x61070bc3f92bfd84, "Main Menu Mode Script", 30},
            {0xc5649999c8f484d2, "Game Mode Script", 31},
            {0x3246f1f095a9c9c5, "Page 7 How To Play Next Button MainMenu Script", 40},
            {0x00690ddc9270a367, "Fullscreen Enable Button MainMenu Script", 58},
            {0x721406e0cc279332, "Splash Screen Mode Script", 59},
        };
        for (const auto& p : pinned)
        {
            // Looked up by position, not by guid: a script registered earlier in the order shifts
            // the later rows and fails here.
            const auto& entry = world->script_manager.Scripts()[p.row];
            EXPECT_EQ(entry.record->guid, p.guid) << p.name;
            EXPECT_STREQ(entry.record->name, p.name);
        }
    }

    TEST_F(registry, AGuidRegisteredTwiceKeepsFindingItsFirstObject)
    {
        script::script_interface* first = world->script_manager.FindScript(script::test_button_script::typedef_v.guid);
        // The repeat still appends a row, giving two, but the lookup must stay with the object
        // callers may already hold.
        world->script_manager.RegisterScript<script::test_button_script>();
        EXPECT_EQ(world->script_manager.Scripts().size(), 2u);
        EXPECT_EQ(world->script_manager.FindScript(script::test_button_script::typedef_v.guid), first);
    }
}
